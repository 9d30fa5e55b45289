#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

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
    const std::size_t first = table.find('\n') + 1;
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

}  // namespace
}  // namespace sarvel
