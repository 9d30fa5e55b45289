#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "explore/sweep_table.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

struct Status {
    int code;
    std::string err;
};

// Runs a shell command in dir with sarvel_batch as $B, capturing standard error.
Status run_in(const testing::TempDir& dir, const std::string& script) {
    const std::string err = dir.file("stderr.txt");
    const std::string cmd = "cd '" + dir.path().string() + "' && B='" SARVEL_BATCH_PATH "' && { " + script +
                            " ; } 2>'" + err + "' </dev/null >/dev/null";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing::slurp(err)};
}

constexpr const char* kSweep = "--sweep --n 8:12 --segs 8:12:2 --zcut 0:2 --min-angle 20";

TEST(SweepCommand, ShardsMergedGiveTheWholeTableAndNoDesignFiles) {
    testing::TempDir dir;
    Status s = run_in(dir, std::string("$B ") + kSweep + " --out whole.csv");
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_NE(s.err.find("🔎 Istraživanje: 45 dizajna\n"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("✅ Sačuvan: whole.csv (rangirano "), std::string::npos) << s.err;
    s = run_in(dir, std::string("$B ") + kSweep + " --shard 1/2 --out a.csv && $B " + kSweep +
                        " --shard 2/2 --threads 1 --out b.csv && $B --merge a.csv b.csv --min-angle 20 --out m.csv");
    ASSERT_EQ(s.code, 0) << s.err;
    const std::string whole = testing::slurp(dir.file("whole.csv"));
    EXPECT_EQ(testing::slurp(dir.file("m.csv")), whole);
    EXPECT_NE(testing::slurp(dir.file("a.csv")), whole);
    EXPECT_EQ(parse_sweep_table(whole, "whole.csv").size(), 45u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("sarvel_dunak_ellipse.obj")));
}

// Designs whose n and segs share no common factor make no triangle: they are
// failed at once with their reason, and counted in one line.
TEST(SweepCommand, CoprimeCountsAreSkippedAndCounted) {
    testing::TempDir dir;
    const Status s = run_in(dir, "$B --sweep --n 8:10 --segs 9 --out s.csv");
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_NE(s.err.find("✅ Sačuvan: s.csv (rangirano 1, van ograničenja 0, neuspešno 2)\n"
                         "⏭️ Preskočeno 2 dizajna čiji n i segs nemaju zajednički delilac: spirale ne čine nijedan "
                         "trougao.\n"),
              std::string::npos)
        << s.err;
    std::size_t skipped = 0;
    for (const DesignRow& row : parse_sweep_table(testing::slurp(dir.file("s.csv")), "s.csv")) {
        if (row.outcome.ok) continue;
        EXPECT_EQ(row.outcome.failure, "preskočen: n i segs nemaju zajednički delilac, pa spirale ne čine nijedan "
                                       "trougao (n = " + row.values[N_FIELD - SWEEP_FIRST_FIELD] + ", segs = 9)");
        ++skipped;
    }
    EXPECT_EQ(skipped, 2u);
}

// The README's worked example: two designs keep both limits, the first on the
// front of part kinds against the longest strut; the near misses name the
// closest design per limit.
TEST(SweepCommand, WorkedExampleRanksTheFrontAndExplainsTheMisses) {
    testing::TempDir dir;
    const Status s = run_in(dir, "$B --sweep --n 8:24:4 --segs 10:24:2 --zcut 0:1 --min-angle 20 --max-strut 3 "
                                 "--out primer.csv");
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_NE(s.err.find("✅ Sačuvan: primer.csv (rangirano 2, van ograničenja 78, neuspešno 0)\n"), std::string::npos)
        << s.err;
    EXPECT_NE(s.err.find("⚠ Van ograničenja: --min-angle 62 (najbliže: dizajn 17, najmanji_ugao 19.917 < 20); "
                         "--max-strut 58 (najbliže: dizajn 7, najduzi_stap 3.061 > 3)\n"),
              std::string::npos)
        << s.err;
    const std::string table = testing::slurp(dir.file("primer.csv"));
    // The identity line, the header, then the first ranked design.
    const std::size_t first = table.find('\n', table.find("\nrang,dizajn,") + 1) + 1;
    EXPECT_EQ(table.substr(first, 12), "1,25,12,18,5");
    const std::string row = table.substr(first, table.find('\n', first) - first);
    EXPECT_NE(row.find(",1,,,"), std::string::npos) << row;  // on the front, no limit broken
}

TEST(SweepCommand, BadValuesFailWithOneLine) {
    testing::TempDir dir;
    for (const char* args : {"--sweep --n 8:x", "--sweep --rank nepoznato", "--sweep --shard 3/2",
                             "--sweep --min-angle abc", "--merge nema.csv", "--sweep --threads 0",
                             "--sweep --n 1:100000 --segs 1:1000", "--sweep --pareto najduzi_stap,x",
                             "--sweep --max-util abc"}) {
        const Status s = run_in(dir, std::string("$B ") + args);
        EXPECT_EQ(s.code, 1) << args << ": " << s.err;
        EXPECT_EQ(s.err.rfind("❌ Greška: "), s.err.find("❌ Greška: ")) << s.err;
        EXPECT_NE(s.err.find("❌ Greška: "), std::string::npos) << args << ": " << s.err;
    }
    for (const char* args : {"--merge", "--out t.csv", "--min-angle 20", "--sweep --merge a.csv"}) {
        EXPECT_EQ(run_in(dir, std::string("$B ") + args).code, 2) << args;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.csv")));
}

// Ctrl-C stops the sweep; the designs already done are written as a table.
TEST(SweepCommand, InterruptWritesTheFinishedDesigns) {
    testing::TempDir dir;
    const Status s = run_in(dir,
                            "$B --sweep --n 12:80 --segs 12:80 --out t.csv & pid=$!; sleep 1; kill -INT $pid; "
                            "wait $pid; echo \"status $?\" >&2");
    EXPECT_NE(s.err.find("⛔ Istraživanje je prekinuto: urađeno "), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("status 1"), std::string::npos) << s.err;
    const std::vector<DesignRow> rows = parse_sweep_table(testing::slurp(dir.file("t.csv")), "t.csv");
    EXPECT_FALSE(rows.empty());
    EXPECT_LT(rows.size(), 69u * 69u);
}

// Every fixed value, tolerance, limit, range and the table's folder are
// checked before the first design: one line, status 1, nothing else said and
// no table written.
TEST(SweepCommand, BadSweepsFailBeforeTheFirstDesign) {
    testing::TempDir dir;
    for (const char* args :
         {"--n -9223372036854775808:9223372036854775807", "--n 8:9 --length-tol-mm -1", "--segs 8:9 --n abc",
          "--n 8:9 --angle-tol inf", "--n 8:9 --min-angle nan", "--n 8:9 --max-strut inf",
          "--n 8:9 --cx nan", "--n 8:9 --h 1e999", "--n 8:9 --h 1e308", "--n 8:9 --out nofolder/x.csv", "--n 1:1000 --segs 1:1000 --zcut 0:1000",
          "--n 1:1000000 --segs 1:1000000 --h 1:1000000 --a 1:1000000",
          "--n 1:1001 --segs 1:1000 --shard 1/1"}) {
        const Status s = run_in(dir, std::string("$B --sweep ") + args);
        EXPECT_EQ(s.code, 1) << args << ": " << s.err;
        EXPECT_TRUE(s.err.starts_with("❌ Greška: ")) << args << ": " << s.err;
        EXPECT_EQ(s.err.find('\n'), s.err.size() - 1) << args << ": " << s.err;
        EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"stderr.txt"}) << args;
    }
}

// A merge reads only complete tables of one sweep: it names the designs
// missing, refuses tables of another sweep or other tolerances, an interrupted
// table, one cut short, one that is not a regular file, and names the column
// at fault.
TEST(SweepCommand, MergesRefuseWhatIsNotOneWholeSweep) {
    testing::TempDir dir;
    const std::string sweep = "$B --sweep --n 8:10 --zcut 0:1 --threads 1";
    Status s = run_in(dir, sweep + " --shard 1/3 --out a.csv && " + sweep + " --shard 2/3 --out b.csv && " + sweep +
                               " --shard 3/3 --out c.csv && " + sweep + " --length-tol 0.002 --shard 3/3 --out t.csv && " +
                               "$B --sweep --n 8:10 --zcut 0:2 --shard 3/3 --out o.csv && mkfifo fifo");
    ASSERT_EQ(s.code, 0) << s.err;
    const std::string c = testing::slurp(dir.file("c.csv"));
    testing::spit(dir.file("cut.csv"), c.substr(0, c.size() - 1));
    std::string bad = c;
    ASSERT_NE(bad.find(",3,9,12,"), std::string::npos) << bad;
    bad.replace(bad.find(",3,9,12,"), 3, ",x3,");
    testing::spit(dir.file("bad_design.csv"), bad);
    struct Case {
        const char* inputs;
        const char* says;
    };
    for (const Case& k : {Case{"a.csv b.csv", "nedostaju dizajni 3, 6 (2 od 6)"},
                          {"a.csv b.csv t.csv", "drugog istraživanja"},
                          {"a.csv b.csv o.csv", "drugog istraživanja"},
                          {"a.csv b.csv cut.csv", "se ne završava krajem reda"},
                          {"a.csv b.csv bad_design.csv", "kolona dizajn"},
                          {"a.csv b.csv fifo", "nije običan fajl"},
                          {"a.csv b.csv nema.csv", "nema takvog fajla"}}) {
        s = run_in(dir, std::string("timeout 10 $B --merge ") + k.inputs + " --out m.csv");
        EXPECT_EQ(s.code, 1) << k.inputs << ": " << s.err;
        EXPECT_TRUE(s.err.starts_with("❌ Greška: ")) << k.inputs << ": " << s.err;
        EXPECT_NE(s.err.find(k.says), std::string::npos) << k.inputs << ": " << s.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("m.csv"))) << k.inputs;
    }
    s = run_in(dir, "$B --merge a.csv b.csv c.csv --out m.csv");
    EXPECT_EQ(s.code, 0) << s.err;
}

// A range whose values include designs that fail (n = 0) is a sweep like any
// other: those designs fail alone.
TEST(SweepCommand, FailingRangeValuesFailOnlyTheirDesigns) {
    testing::TempDir dir;
    const Status s = run_in(dir, "$B --sweep --n 0:1 --segs 8 --out t.csv");
    ASSERT_EQ(s.code, 0) << s.err;
    const std::vector<DesignRow> rows = parse_sweep_table(testing::slurp(dir.file("t.csv")), "t.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].outcome.ok && rows[0].values[0] == "0");
}

// The table may go to a device or to standard output through a link: written
// into, never replaced by a file.
TEST(SweepCommand, TableWrittenIntoADeviceOrStandardOutput) {
    testing::TempDir dir;
    Status s = run_in(dir, "ln -s /proc/self/fd/1 my_stdout && $B --sweep --n 8:9 --out my_stdout > t.csv");
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("my_stdout")));
    EXPECT_EQ(parse_sweep_table(testing::slurp(dir.file("t.csv")), "t.csv").size(), 2u);
    if (::geteuid() != 0) GTEST_SKIP() << "a device node needs root";
    s = run_in(dir, "mknod null_device c 1 3 && $B --sweep --n 8:9 --out null_device");
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_TRUE(std::filesystem::is_character_file(dir.file("null_device")));
}

// With the structural check a sweep fills its three columns for every design
// and drops the designs above the utilisation limit; without it they stay empty.
TEST(SweepCommand, StructuralColumnsAndTheUtilisationLimit) {
    testing::TempDir dir;
    Status s = run_in(dir, "$B --sweep --n 8:10:2 --segs 8 --structure --max-util 0.3 --out s.csv");
    ASSERT_EQ(s.code, 0) << s.err;
    const std::string table = testing::slurp(dir.file("s.csv"));
    EXPECT_NE(table.find("statika=da;sistem;pinned;rect:45:95;c24;0.25;1.0;0.5"), std::string::npos) << table;
    const auto rows = parse_sweep_table(table, "s.csv");
    ASSERT_EQ(rows.size(), 2u);
    for (const DesignRow& row : rows) {
        ASSERT_TRUE(row.outcome.ok) << row.outcome.failure;
    }
    const std::string header = table.substr(table.find("rang,"), table.find('\n', table.find("rang,")) - table.find("rang,"));
    EXPECT_NE(header.find("iskoriscenost,lambda,masa_kg"), std::string::npos) << header;
    EXPECT_NE(table.find("iskoriscenost "), std::string::npos) << "a design above 0.3 says by how much:\n" << table;
    s = run_in(dir, "$B --sweep --n 8 --segs 8 --max-util 0.3 --out p.csv");
    EXPECT_NE(s.code, 0) << "--max-util needs --structure: " << s.err;
}

// Every option of a single run reaches the designs of a sweep: a row's
// structural figures are those of the single run's JSON with the same
// values, the structural options are checked as a single run checks them,
// and a design the supports do not hold fails rather than ranks.
TEST(SweepCommand, SweepRowsMatchTheSingleRunWithTheSameOptions) {
    testing::TempDir dir;
    const std::string options =
        " --structure --hubs rucno --joints 20 --section tube:60:3 --material s235 --gp 0.4 --sk 1.5 --segs 6";
    Status s = run_in(dir, "$B --sweep --n 6:8:2 --zcut 0:1 --max-util 1000 --min-lambda 0 --out s.csv" + options);
    ASSERT_EQ(s.code, 0) << s.err;
    const std::string table = testing::slurp(dir.file("s.csv"));
    const auto rows = parse_sweep_table(table, "s.csv");
    ASSERT_EQ(rows.size(), 4u);
    s = run_in(dir, "$B --file k --n 8 --zcut 1" + options);
    ASSERT_EQ(s.code, 0) << s.err;
    const auto json = nlohmann::json::parse(testing::slurp(dir.file("k_statika.json")));
    bool compared = false;
    for (const DesignRow& row : rows) {
        if (row.values[ZCUT_FIELD - SWEEP_FIRST_FIELD] == "0.0") {
            // The cut at the base leaves the supports in one plane: a mechanism, never ranked.
            EXPECT_FALSE(row.outcome.ok) << table;
            continue;
        }
        ASSERT_TRUE(row.outcome.ok) << row.outcome.failure;
        if (row.values[0] != "8") continue;
        const DesignFigures& f = row.outcome.figures;
        EXPECT_DOUBLE_EQ(f[Figure::utilisation], json["najveca_iskoriscenost"]["vrednost"].get<double>());
        EXPECT_DOUBLE_EQ(f[Figure::buckling_factor], json["lambda"]["vrednost"].get<double>());
        EXPECT_DOUBLE_EQ(f[Figure::mass], json["masa_stapova_kg"].get<double>());
        compared = true;
    }
    EXPECT_TRUE(compared) << table;
    EXPECT_NE(s.err.find("✅ Gotovo!"), std::string::npos);
    // The limits that keep every design keep every design that did not fail.
    EXPECT_NE(testing::slurp(dir.file("s.csv")).find("\n2,"), std::string::npos) << table;

    // A structural option a single run refuses fails the sweep before its first design.
    for (const char* bad : {"--section rect:0:95", "--material hrast", "--joints 1e12", "--gp 1e308",
                            "--max-util 0", "--min-lambda -1", "--out \"$(printf 'x\\ty.csv')\""}) {
        s = run_in(dir, std::string("$B --sweep --n 6:8:2 --segs 6 --structure --out x.csv ") + bad);
        EXPECT_EQ(s.code, 1) << bad << ": " << s.err;
        EXPECT_EQ(s.err.rfind("❌ Greška: ", 0), 0u) << bad << ": " << s.err;
        EXPECT_EQ(std::count(s.err.begin(), s.err.end(), '\n'), 1) << bad << ": " << s.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.csv"))) << bad;
    }
}

// With --stability each design also gets Λ of the nonlinear check, the one a
// single run with the same options writes; only then has the table its
// column and the identity its limit, and shards of it merge into the whole.
TEST(SweepCommand, StabilityColumnHoldsTheSingleRunsLambdaAndMerges) {
    testing::TempDir dir;
    const std::string options = " --n 6:8:2 --segs 6 --joints rigid --stability";
    Status s = run_in(dir, "$B --sweep --min-stability 0.9 --out w.csv" + options);
    ASSERT_EQ(s.code, 0) << s.err;
    const std::string whole = testing::slurp(dir.file("w.csv"));
    EXPECT_NE(whole.find(",min-lambda=,min-stability=0.9,"), std::string::npos) << whole;
    EXPECT_NE(whole.find(";stabilnost;300,"), std::string::npos) << whole;
    EXPECT_NE(whole.find(",masa_kg,Lambda_stabilnost,pareto,"), std::string::npos) << whole;
    bool stability = false;
    const auto rows = parse_sweep_table(whole, "w.csv", &stability);
    EXPECT_TRUE(stability);
    s = run_in(dir, "$B --file k --n 8 --segs 6 --joints rigid --stability");
    ASSERT_EQ(s.code, 0) << s.err;
    const auto json = nlohmann::json::parse(testing::slurp(dir.file("k_statika.json")));
    const double lambda = json["stabilnost"]["Lambda"].get<double>();
    bool compared = false;
    for (const DesignRow& row : rows) {
        ASSERT_TRUE(row.outcome.ok) << row.outcome.failure;
        if (row.values[0] != "8") continue;
        EXPECT_NEAR(row.outcome.figures[Figure::stability_limit], lambda, 1e-12 * lambda);
        compared = true;
    }
    EXPECT_TRUE(compared) << whole;

    for (const char* shard : {"1/2", "2/2"}) {
        s = run_in(dir, std::string("$B --sweep --min-stability 0.9 --shard ") + shard + " --out " +
                            (shard[0] == '1' ? "a.csv" : "b.csv") + options);
        ASSERT_EQ(s.code, 0) << s.err;
    }
    s = run_in(dir, "$B --merge a.csv b.csv --min-stability 0.9 --out m.csv");
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_EQ(testing::slurp(dir.file("m.csv")), whole);

    // Without --stability the table keeps its columns, and the limit is refused.
    s = run_in(dir, "$B --sweep --n 6 --segs 6 --structure --out p.csv");
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_EQ(testing::slurp(dir.file("p.csv")).find("Lambda_stabilnost"), std::string::npos);
    s = run_in(dir, "$B --sweep --n 6 --segs 6 --structure --min-stability 4.2 --out q.csv");
    EXPECT_EQ(s.code, 1);
    EXPECT_EQ(s.err.rfind("❌ Greška: opcija --min-stability traži --stability", 0), 0u) << s.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("q.csv")));
    s = run_in(dir, "$B --merge p.csv a.csv --out x.csv");
    EXPECT_EQ(s.code, 1) << "a table with Λ and one without are of different sweeps";
}

}  // namespace
}  // namespace sarvel
