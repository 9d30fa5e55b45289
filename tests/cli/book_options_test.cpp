#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cli/batch_options.h"
#include "run/design_file.h"
#include "run/form.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

struct BatchResult {
    int status;
    std::string err;
};

// Runs sarvel_batch with args in dir, keeping its standard error.
BatchResult run_batch(const testing::TempDir& dir, const std::string& args) {
    const std::string err = dir.file("stderr.txt");
    const std::string cmd = "cd '" + dir.path().string() + "' && '" SARVEL_BATCH_PATH "' " + args +
                            " >/dev/null 2>'" + err + "' </dev/null";
    const int raw = std::system(cmd.c_str());
    BatchResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing::slurp(err)};
    std::filesystem::remove(err);
    return r;
}

TEST(BookOptions, ReachTheFormAsTextAndRoundTripThroughADesignFile) {
    const ExtraOutputs none = parse_batch_options({}).form.extras;
    EXPECT_FALSE(none.book);
    EXPECT_EQ(none.plan_options, PlanOptions{});
    for (const auto& [field, value] : {std::pair{&PAPER_FIELD, none.plan_options.paper},
                                       std::pair{&STOCK_FIELD, none.plan_options.stock},
                                       std::pair{&KERF_FIELD, none.plan_options.kerf},
                                       std::pair{&SHEET_FIELD, none.plan_options.sheet},
                                       std::pair{&GAP_FIELD, none.plan_options.gap},
                                       std::pair{&TRIM_FIELD, none.plan_options.trim},
                                       std::pair{&TEMPLATES_FIELD, none.plan_options.templates}}) {
        EXPECT_EQ(value, field->default_text) << field->option;
    }
    const FormSnapshot form = parse_batch_options({"--book", "--paper", "A3", "--stock=2000,2500", "--kerf", "2.5",
                                                   "--sheet", "1250x2500", "--gap=4"})
                                  .form;
    EXPECT_TRUE(form.extras.book);
    EXPECT_EQ(form.extras.plan_options, (PlanOptions{"A3", "2000,2500", "2.5", "1250x2500", "4"}));
    EXPECT_EQ(parse_design(design_text(form), "d"), form);
    const RunParameters p = parse_form(form);
    EXPECT_EQ(p.plan_settings.paper, Paper::a3);
    EXPECT_EQ(p.plan_settings.stock_mm, (std::vector<double>{2000.0, 2500.0}));
    EXPECT_EQ(p.plan_settings.gap_mm, 4.0);
    // A form that does not use the book writes the design file it always did.
    const std::string plain = design_text(default_form());
    for (const char* key : {"\"book\"", "\"paper\"", "\"stock\"", "\"kerf\"", "\"sheet\"", "\"gap\""}) {
        EXPECT_EQ(plain.find(key), std::string::npos) << key;
    }
    FormSnapshot paper_only = default_form();
    paper_only.extras.plan_options.paper = "Letter";
    EXPECT_EQ(parse_design(design_text(paper_only), "d"), paper_only);
}

TEST(BookOptions, ABadValueFailsWithOneLineNamingItBeforeAnythingIsWritten) {
    const struct {
        const char* args;
        const FormField* field;
    } cases[] = {
        {"--paper B5", &PAPER_FIELD},       {"--stock 0", &STOCK_FIELD},      {"--stock 2400,,3000", &STOCK_FIELD},
        {"--stock 2400,2400", &STOCK_FIELD}, {"--kerf -1", &KERF_FIELD},       {"--kerf nan", &KERF_FIELD},
        {"--sheet 1220", &SHEET_FIELD},     {"--sheet 0x2440", &SHEET_FIELD}, {"--gap x", &GAP_FIELD},
        // Out of what a workshop has, or not what was meant.
        {"--stock 1e300", &STOCK_FIELD},    {"--stock 2400,5", &STOCK_FIELD}, {"--kerf 1e6", &KERF_FIELD},
        {"--gap 1e6", &GAP_FIELD},          {"--sheet 1220x1e9", &SHEET_FIELD}, {"--trim -1", &TRIM_FIELD},
        {"--trim 1200", &TRIM_FIELD},       {"--templates some", &TEMPLATES_FIELD},
        {"--stock 1000,1100,1200,1300,1400,1500,1600,1700,1800,1900,2000,2100,2200,2300,2400,2500,2600,2700,2800,2900,3000",
         &STOCK_FIELD},
    };
    for (const auto& c : cases) {
        FormSnapshot form = default_form();
        form.extras.book = true;
        const std::string args = c.args;
        const std::string value = args.substr(args.find(' ') + 1);
        for (const ExtraValue& v : EXTRA_VALUES) {
            if (v.field == c.field) v.text(form.extras) = value;
        }
        try {
            parse_form(form);
            ADD_FAILURE() << c.args;
        } catch (const FieldError& e) {
            EXPECT_EQ(e.label, c.field->label) << c.args;
            EXPECT_EQ(std::string(e.what()).rfind("polje \"" + std::string(c.field->label) + "\": ", 0), 0u) << e.what();
        }
        // Without the book the value is not read.
        form.extras.book = false;
        EXPECT_NO_THROW(parse_form(form)) << c.args;
    }
    testing::TempDir dir;
    const BatchResult bad = run_batch(dir, "--file d --book --kerf -1");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.rfind("❌ Greška: polje \"Rez (mm)\": ", 0), 0u) << bad.err;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// With --book the run writes the plan, the nesting and the book; without it
// none of the three, and a later run without it names them as older files.
TEST(BookOptions, TheBookWritesItsThreeFilesAndNothingNewWithoutIt) {
    testing::TempDir dir;
    const BatchResult plain = run_batch(dir, "--n 8 --segs 8 --cx 0 --file k");
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::vector<std::string> files = testing::names_in(dir.path());
    for (const char* name : {"k_plan.json", "k_nest.dxf", "k_knjiga.pdf"}) {
        EXPECT_EQ(std::count(files.begin(), files.end(), name), 0) << name;
    }
    const BatchResult book = run_batch(dir, "--n 8 --segs 8 --cx 0 --file k --book --sheet 2000x3000");
    ASSERT_EQ(book.status, 0) << book.err;
    for (const char* name : {"k_plan.json", "k_nest.dxf", "k_knjiga.pdf"}) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << name;
        EXPECT_NE(book.err.find("✅ Sačuvan: " + std::string(name) + "\n"), std::string::npos) << book.err;
    }
    EXPECT_EQ(book.err.find("Stariji fajl"), std::string::npos) << book.err;
    EXPECT_EQ(testing::slurp(dir.file("k_knjiga.pdf")).rfind("%PDF-", 0), 0u);
    // A later run without the book names the three as another run's files.
    const BatchResult later = run_batch(dir, "--n 8 --segs 8 --cx 0 --file k");
    ASSERT_EQ(later.status, 0) << later.err;
    for (const char* name : {"k_plan.json", "k_nest.dxf", "k_knjiga.pdf"}) {
        const std::string line =
            "⚠️ Stariji fajl iz ranijeg proračuna: " + std::filesystem::absolute(dir.file(name)).string() + "\n";
        EXPECT_NE(later.err.find(line), std::string::npos) << later.err;
    }
}

// Options that fail only with the design's parts fail before the first file,
// with one line naming the form's control and the numbers that decide, and
// leave the folder as it was (here: the files of an earlier design).
TEST(BookOptions, ADesignTheOptionsCannotServeFailsBeforeAnyFile) {
    const struct {
        const char* args;
        const char* starts;  // the line's start
        const char* holds;   // what it says besides
    } cases[] = {
        {"--stock 1000,1500", "❌ Greška: polje \"Daske (mm)\": najduži štap ",
         " mm, a najduža daska 1500 mm posle obreza 2 × 10 mm daje 1480 mm; potrebna je daska od bar "},
        {"--sheet 1000x1000", "❌ Greška: polje \"Ploča (mm)\": panel ",
         " ne staje na ploču 1000x1000 mm ni pod jednim uglom; potrebna je ploča od bar "},
        {"--sheet 1600x2800 --gap 200", "❌ Greška: polje \"Razmak (mm)\": panel ",
         " staje na ploču 1600x2800 mm tek bez razmaka od 200 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        testing::TempDir dir;
        std::ofstream(dir.file("k.obj")) << "stara kupola\n";
        const BatchResult r = run_batch(dir, std::string("--n 8 --segs 8 --file k --book ") + c.args);
        EXPECT_EQ(r.status, 1);
        const std::string first = "🔄 Generisanje spiralne kupole...\n";
        ASSERT_EQ(r.err.rfind(first, 0), 0u) << r.err;
        const std::string line = r.err.substr(first.size());
        EXPECT_EQ(line.rfind(c.starts, 0), 0u) << line;
        EXPECT_NE(line.find(c.holds), std::string::npos) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"k.obj"});
        EXPECT_EQ(testing::slurp(dir.file("k.obj")), "stara kupola\n");
    }
}

// A panel that fits the sheet only turned at an angle is nested, and a board
// that holds the longest strut with its trims is used.
TEST(BookOptions, APanelThatFitsOnlyTurnedIsNested) {
    testing::TempDir dir;
    const BatchResult r = run_batch(dir, "--n 8 --segs 8 --file k --book --sheet 1600x2800 --stock 6500");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("📐 Ploče: "), std::string::npos) << r.err;
}

// The book of the defaults keeps to its page budget: at most 150 A4 pages.
TEST(BookOptions, TheDefaultsBookKeepsToItsPageBudget) {
    testing::TempDir dir;
    const BatchResult r = run_batch(dir, "--file k --book");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string info = testing::command_output("pdfinfo " + testing::shell_quote(dir.file("k_knjiga.pdf"))).value_or("");
    const long pages = testing::number_after(info, "Pages:");
    EXPECT_GT(pages, 20) << info;
    EXPECT_LE(pages, 150) << info;
}

}  // namespace
}  // namespace sarvel
