/*
 * Checks the sweep explorer from range texts to merged tables. Ranges become a plan whose designs
 * are numbered; each design turns into a form, its evaluation into a row, and rows are ranked,
 * written as CSV, read back and merged. The tests follow that path, with hand-made rows where
 * exact orders or gaps matter. Sweep rows come in design order and table rows in rank order, so
 * comparisons sort or rank again first. Row indices start at 0, while tables and messages number
 * designs from 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "run/processing_run.h"
#include "explore/design.h"
#include "explore/ranking.h"
#include "explore/sweep.h"
#include "explore/sweep_table.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// A form with the given field texts over the defaults (field index, text).
FormSnapshot form_with(std::initializer_list<std::pair<std::size_t, std::string>> texts) {
    FormSnapshot form = default_form();
    for (const auto& [field, text] : texts) form.texts[field] = text;
    return form;
}

TEST(SweepRanges, ValuesOfRangesAndPlainTexts) {
    struct Case {
        std::size_t field;
        std::string text;
        std::vector<std::string> values;
    };
    // Fields 1 and 2 hold whole numbers; range values of the others are written with a decimal
    // point. A range whose step misses its end stops before it: 8:13:2 ends at 12, since 14 would
    // pass 13. The pairs at both ends of the signed 64-bit range must come out without a counter
    // running past them.
    const Case cases[] = {
        {1, "8:12", {"8", "9", "10", "11", "12"}},
        {2, "8:13:2", {"8", "10", "12"}},
        {9, "0:2.5:0.5", {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5"}},
        {4, "3.5:4.5:0.25", {"3.5", "3.75", "4.0", "4.25", "4.5"}},
        // The end is reached although ten steps of 0.1 add up to a little less than 1.
        // Each value is FROM + i*STEP rounded to the digits the range is written
        // with, so ten steps of 0.1 give the decimals typed, never past the end.
        {3, "0:1:0.1", {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}},
        {3, "0.1:0.3:0.1", {"0.1", "0.2", "0.3"}},
        {3, "0.7:0.9:0.1", {"0.7", "0.8", "0.9"}},
        {3, "0.7:0.95:0.1", {"0.7", "0.8", "0.9"}},
        {7, "-0.3:-0.1:0.1", {"-0.3", "-0.2", "-0.1"}},
        {3, "1e-1:3e-1:1e-1", {"0.1", "0.2", "0.3"}},
        {3, "4.5:5.4:0.1", {"4.5", "4.6", "4.7", "4.8", "4.9", "5.0", "5.1", "5.2", "5.3", "5.4"}},
        {3, "1:2:0.125", {"1.0", "1.125", "1.25", "1.375", "1.5", "1.625", "1.75", "1.875", "2.0"}},
        {3, "100:300:100", {"100.0", "200.0", "300.0"}},
        {1, "9223372036854775806:9223372036854775807", {"9223372036854775806", "9223372036854775807"}},
        {1, "-9223372036854775808:-9223372036854775807:1", {"-9223372036854775808", "-9223372036854775807"}},
        {3, "5", {"5"}},      // a plain value stays as typed
        {8, "1e-2", {"1e-2"}},
        {1, "-2:-1", {"-2", "-1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field_values(FORM_FIELDS[c.field], c.field <= 2, c.text), c.values) << c.text;
    }
    // Refused are backward ranges, zero or negative steps, a fraction in a whole-number field,
    // parts that are not finite numbers, a fourth part, and too many values. 0:1e9:1e-3 would give
    // 10^12 + 1 values, the full 64-bit range holds 2^64, one more than an unsigned 64-bit count
    // can reach, and 1e308 / 1e-308 overflows a double.
    for (const auto& [field, text] : std::vector<std::pair<std::size_t, std::string>>{
             {1, "8:7"}, {1, "8:12:0"}, {1, "8.5:12"}, {3, "1:2:-1"}, {3, "a:2"}, {3, "1:2:3:4"}, {3, "0:inf"},
             {3, "0:1e9:1e-3"}, {1, "-9223372036854775808:9223372036854775807"},
             {1, "0:9223372036854775807:2"}, {3, "0:1e308:1e-308"}, {3, "nan:1"}, {3, "0:1:nan"}}) {
        EXPECT_THROW(field_values(FORM_FIELDS[field], field <= 2, text), SweepError) << text;
    }
}

TEST(SweepRanges, DesignsNumberTheCombinationsLastFieldFastest) {
    const SweepPlan plan = sweep_plan(form_with({{1, "8:9"}, {2, "10:14:2"}, {9, "0:1"}}));
    ASSERT_EQ(design_count(plan), 12u);
    // The place values are 6, 2 and 1, each the product of the value counts of the later fields: 7
    // = 1 * 6 + 0 * 2 + 1. Field 3 has no range and keeps its default.
    const FormSnapshot d = design_form(plan, 7);  // n index 1, segs index 0, zcut index 1
    EXPECT_EQ(d.texts[1], "9");
    EXPECT_EQ(d.texts[2], "10");
    EXPECT_EQ(d.texts[9], "1.0");
    EXPECT_EQ(d.texts[3], "5.0");
    EXPECT_EQ(parse_shard("2/3").k, 2u);
    // A shard is k of n with k counted from 1, so 0/2 and 3/2 are out of range and 1/0 divides
    // into nothing.
    for (const char* bad : {"0/2", "3/2", "1", "a/2", "1/0"}) EXPECT_THROW(parse_shard(bad), SweepError) << bad;
}

// Counting never builds the values or wraps: a sweep too large to number
// fails at once, and a shard's share is right for any count and slicing.
TEST(SweepRanges, CountsAreCheckedWithoutBuildingAnything) {
    FormSnapshot form = default_form();
    // Each field gets a million values, so fields 1 to 9 alone give 10^54 designs, far past 64
    // bits. The three fields of the next form give 10^18, which still fits under about 1.8 *
    // 10^19.
    for (std::size_t f = 1; f < FORM_FIELD_COUNT; ++f) form.texts[f] = f <= 2 ? "1:1000000" : "0:999999";
    EXPECT_THROW(design_count(sweep_plan(form)), SweepError);
    form = form_with({{1, "1:1000000"}, {2, "1:1000000"}, {3, "0:999999"}});
    EXPECT_EQ(design_count(sweep_plan(form)), 1000000000000000000u);
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t half = std::uint64_t{1} << 63;
    struct Case {
        std::uint64_t count;
        Shard shard;
        std::uint64_t designs;
    };
    // Each share equals how many of k, k + n, k + 2n and so on are at most count. For 10 in 3
    // shards, shard 1 has 1, 4, 7, 10 and shard 3 has 3, 6, 9. For 2^64 - 1 in 2^63 shards, shard
    // 1 has 1 and 2^63 + 1, while the last has just 2^63. Rounding up as (count + n - 1) / n would
    // wrap on such values.
    for (const Case& c : {Case{10, {1, 3}, 4}, {10, {3, 3}, 3}, {2, {3, 3}, 0}, {10, {1, half}, 1},
                          {most, {1, half}, 2}, {most, {half, half}, 1}, {most, {1, most}, 1}, {most, {1, 1}, most},
                          {0, {1, 1}, 0}}) {
        EXPECT_EQ(shard_designs(c.count, c.shard), c.designs) << c.count << " " << c.shard.k << "/" << c.shard.n;
    }
    EXPECT_EQ(parse_shard("9223372036854775807/9223372036854775807").n, 9223372036854775807u);
    // A shard beyond the limit is refused before any design is evaluated.
    SweepControl control;
    // Shard 1/1 is the whole sweep, here 1001 * 1000 = 1001000 designs.
    control.shard = {1, 1};
    EXPECT_THROW(run_sweep(sweep_plan(form_with({{1, "1:1001"}, {2, "1:1000"}})), control), SweepError);
}

// The figures of a design equal what the run with the same values writes: the
// rows of its type report and its fabrication summary.
TEST(DesignEvaluation, FiguresEqualTheWholeRun) {
    const SweepPlan plan = sweep_plan(form_with({{1, "8:12:2"}, {2, "8:12:4"}, {4, "3.5:4.5:1"}, {9, "0:2"}}));
    // These five of the 36 designs touch both values of fields 2 and 4 and all three cuts. Index
    // 14 is 1 * 12 + 0 * 6 + 0 * 3 + 2, so it takes 10, 8, 3.5 and 2.0.
    for (const std::uint64_t index : {0u, 5u, 9u, 14u, 22u}) {
        const FormSnapshot form = design_form(plan, index);
        const DesignOutcome outcome = evaluate_design(form);
        ASSERT_TRUE(outcome.ok) << index << ": " << outcome.failure;

        testing::TempDir dir;
        FormSnapshot run_form = form;
        run_form.texts[0] = dir.file("d.obj");
        run_form.extras.fabrication = true;
        ASSERT_TRUE(run_processing(run_form, [](const std::string&) {}));
        const std::string report = testing::slurp(dir.file("d.csv"));
        const auto report_rows = std::count(report.begin(), report.end(), '\n') - 2;  // two header rows
        const nlohmann::json j = nlohmann::json::parse(testing::slurp(dir.file("d_fabrication.json")));

        const DesignFigures& f = outcome.figures;
        // Triangle types are checked against the report's rows and against the summary, so the two
        // files must also agree with each other.
        EXPECT_EQ(f[Figure::triangle_types], static_cast<double>(report_rows)) << index;
        EXPECT_EQ(f[Figure::triangle_types], j["broj_tipova_panela"].get<double>()) << index;
        EXPECT_EQ(f[Figure::triangles], j["broj_panela"].get<double>()) << index;
        EXPECT_EQ(f[Figure::struts], j["broj_stapova"].get<double>()) << index;
        EXPECT_EQ(f[Figure::strut_kinds], j["broj_vrsta_stapova"].get<double>()) << index;
        EXPECT_EQ(f[Figure::connectors], j["broj_cvorova"].get<double>()) << index;
        EXPECT_EQ(f[Figure::connector_kinds], j["broj_vrsta_cvorova"].get<double>()) << index;
        EXPECT_EQ(f[Figure::smallest_angle], j["najmanji_ugao_trougla"].get<double>()) << index;
        EXPECT_EQ(f[Figure::shortest_strut], j["najkraci_stap"].get<double>()) << index;
        EXPECT_EQ(f[Figure::longest_strut], j["najduzi_stap"].get<double>()) << index;
        EXPECT_EQ(f[Figure::height], j["visina_iznad_ravni_preseka"].get<double>()) << index;
        EXPECT_EQ(f[Figure::footprint_x], j["otisak"]["sirina_x"].get<double>()) << index;
        EXPECT_EQ(f[Figure::footprint_y], j["otisak"]["sirina_y"].get<double>()) << index;
    }
}

TEST(DesignEvaluation, FailuresAreOutcomesAndAStopIsNot) {
    struct Case {
        FormSnapshot form;
        std::string failure_part;
    };
    FormSnapshot bad_tolerance = default_form();
    bad_tolerance.extras.length_tol = "-1";
    const Case cases[] = {
        {form_with({{1, "11"}}), "nema nijednog trougla"},  // spirals that never cross
        {form_with({{2, "abc"}}), FORM_FIELDS[2].label},
        {form_with({{2, "0"}}), ""},
        {bad_tolerance, LENGTH_TOL_FIELD.label},
    };
    for (const Case& c : cases) {
        const DesignOutcome outcome = evaluate_design(c.form);
        EXPECT_FALSE(outcome.ok) << c.failure_part;
        EXPECT_FALSE(outcome.failure.empty());
        EXPECT_NE(outcome.failure.find(c.failure_part), std::string::npos) << outcome.failure;
    }
    // A stop says nothing about the design itself, so it must come as an exception and not as a
    // failed outcome that a table would list.
    const StopFlag stop{true};
    EXPECT_THROW(evaluate_design(default_form(), &stop), RunStopped);
}

// A row with the given figures (all the same unless set).
DesignRow row_of(std::uint64_t index, std::initializer_list<std::pair<Figure, double>> figures) {
    DesignRow row;
    row.index = index;
    row.outcome.ok = true;
    // With equal figures to start from, only those a test sets can decide the order.
    row.outcome.figures.values.fill(1.0);
    for (const auto& [f, v] : figures) row.outcome.figures[f] = v;
    return row;
}

std::vector<std::uint64_t> indices(const std::vector<DesignRow>& rows) {
    std::vector<std::uint64_t> out;
    for (const DesignRow& r : rows) out.push_back(r.index);
    return out;
}

TEST(Ranking, OrderConstraintsAndFailures) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<DesignRow> rows = {
        row_of(0, {{Figure::triangle_types, 5}, {Figure::triangles, 30}}),
        row_of(1, {{Figure::triangle_types, 3}, {Figure::strut_kinds, 3}, {Figure::triangles, 40}}),
        row_of(2, {{Figure::triangle_types, 4}, {Figure::triangles, 20}}),  // sum 6, fewer triangles than 1
        row_of(3, {{Figure::smallest_angle, 10.0}}),
        row_of(4, {{Figure::triangle_types, nan}}),
        row_of(5, {{Figure::triangle_types, 4}, {Figure::triangles, 20}}),  // ties with 2: design order
    };
    DesignRow failed;
    failed.index = 6;
    failed.outcome.failure = "nema nijednog trougla";
    rows.push_back(failed);

    // Adding the three kinds gives 7, 7, 6, 3, not a number and 6 for rows 0 to 5. So 3 leads, 2
    // and 5 tie and keep design order, and 0 goes before 1 with 30 triangles against 40. Row 4
    // comes last, as its sum is not a number.
    const RankedTable plain = rank_designs(rows, parse_rank(DEFAULT_RANK), {});
    EXPECT_EQ(indices(plain.ranked), (std::vector<std::uint64_t>{3, 2, 5, 0, 1, 4}));
    EXPECT_TRUE(plain.dropped.empty());
    EXPECT_EQ(indices(plain.failed), (std::vector<std::uint64_t>{6}));

    // Larger first, then a second key.
    const RankedTable widest = rank_designs(rows, parse_rank("-najmanji_ugao,trouglovi"), {});
    // Only row 3 has an angle above 1, so it leads; the rest follow by triangles: 1, 20, 20, 30,
    // 40. Row 4 is second here because its figure that is not a number is in neither key.
    EXPECT_EQ(indices(widest.ranked), (std::vector<std::uint64_t>{3, 4, 2, 5, 0, 1}));

    Constraints limits;
    limits.min_angle = 0.5;
    limits.max_height = 2.0;
    // Changed only now, after the two tables above were checked. A height of 2.5 exceeds 2.0, so
    // row 0 drops out; row 4 stays, as neither limit looks at triangle types.
    rows[0].outcome.figures[Figure::height] = 2.5;
    rows[2].outcome.figures[Figure::smallest_angle] = nan;  // an angle that is not a number breaks the limit
    const RankedTable limited = rank_designs(rows, parse_rank(DEFAULT_RANK), limits);
    EXPECT_EQ(indices(limited.ranked), (std::vector<std::uint64_t>{3, 5, 1, 4}));
    EXPECT_EQ(indices(limited.dropped), (std::vector<std::uint64_t>{0, 2}));
    EXPECT_EQ(broken_constraint(rows[0].outcome.figures, limits), "--max-height");
    EXPECT_EQ(broken_constraint(rows[2].outcome.figures, limits), "--min-angle");

    // A key list or a sum left open and an unknown column are refused.
    for (const char* bad : {"", "trouglovi,", "tipovi+", "visina+nepoznato"}) {
        EXPECT_THROW(parse_rank(bad), SweepError) << bad;
    }
}

TEST(SweepTable, ReadsBackWhatItWrites) {
    const SweepPlan plan = sweep_plan(form_with({{1, "10:12"}, {9, "0:1"}}));
    // There are 3 * 2 = 6 designs with the cut changing fastest, so index 2 is n 11 at cut 0.0.
    SweepResult result = run_sweep(plan, {});
    ASSERT_EQ(result.rows.size(), 6u);
    ASSERT_FALSE(result.rows[2].outcome.ok);  // n = 11
    // A failure text with every character the CSV has to quote.
    result.rows[2].outcome.failure = "polje \"a\", red 2,\nkraj";
    Constraints limits;
    // This limit must drop some designs, so that dropped and failed rows both take the trip
    // through the CSV.
    limits.min_height = 4.5;
    const RankedTable table = rank_designs(result.rows, parse_rank(DEFAULT_RANK), limits);
    ASSERT_FALSE(table.dropped.empty());
    const std::string csv = sweep_table_csv(table);
    const std::vector<DesignRow> back = parse_sweep_table(csv, "t.csv");
    // Equal text needs the same rank and limits again: the parser gives back one plain list of
    // rows, and ranking splits it anew into ranked, dropped and failed.
    EXPECT_EQ(sweep_table_csv(rank_designs(back, parse_rank(DEFAULT_RANK), limits)), csv);
    std::vector<DesignRow> sorted = back;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    EXPECT_EQ(sorted, result.rows);

    // Refused are a header without the full set of columns, a row of three cells, and a merge that
    // meets the same design twice.
    EXPECT_THROW(parse_sweep_table("rang,dizajn\n", "x"), SweepError);
    EXPECT_THROW(parse_sweep_table(csv + "1,2,3\n", "x"), SweepError);
    EXPECT_THROW(merge_design_rows({back, {back[0]}}), SweepError);
}

// Shards merged give the table of the whole sweep, whatever the number of threads.
TEST(SweepTable, ShardsMergeIntoTheWholeSweep) {
    const SweepPlan plan = sweep_plan(form_with({{1, "8:12"}, {2, "8:12:2"}, {9, "0:2"}}));
    const RankOrder order = parse_rank(DEFAULT_RANK);
    // One thread gives the reference; the shards use three, so neither the thread count nor the
    // slicing may show in the final text.
    SweepControl one;
    one.threads = 1;
    const std::string whole = sweep_table_csv(rank_designs(run_sweep(plan, one).rows, order, {}));
    std::vector<std::vector<DesignRow>> shards;
    for (std::uint64_t k = 1; k <= 3; ++k) {
        SweepControl control;
        control.shard = {k, 3};
        control.threads = 3;
        SweepResult part = run_sweep(plan, control);
        // The total is the shard's own share, 45 / 3 = 15, not the 45 of the whole sweep.
        EXPECT_EQ(part.total, 15u);
        EXPECT_FALSE(part.stopped);
        shards.push_back(parse_sweep_table(sweep_table_csv(rank_designs(part.rows, order, {})), "part"));
    }
    EXPECT_EQ(sweep_table_csv(rank_designs(merge_design_rows(shards), order, {})), whole);
}

// A table read for a merge carries its sweep's identity, and every row must be
// a design of that sweep: a failure names the row and the column at fault.
TEST(SweepTable, MergeReadingChecksEveryRowAgainstItsSweep) {
    SweepIdentity id;
    id.fields = {"10:11", "12", "5.0", "4.0", "4.0", "3.0", "0.0", "0.02", "0:1"};
    id.length_tol = "0.001";
    id.angle_tol = "0.5";
    id.limits = {"20", "", "", ""};
    id.designs = 4;
    id.shard = "1/2";
    FormSnapshot form = default_form();
    // The identity leaves out field 0, the output path, hence the shift by one. Its ranges give 2
    // * 2 = 4 designs, and shard 1/2 holds two of them.
    for (std::size_t f = 0; f < id.fields.size(); ++f) form.texts[f + 1] = id.fields[f];
    const SweepPlan plan = sweep_plan(form);
    SweepControl control;
    control.shard = {1, 2};
    const SweepResult part = run_sweep(plan, control);
    const std::string csv = sweep_table_csv(rank_designs(part.rows, parse_rank(DEFAULT_RANK), {}), id);
    const SweepTable table = read_sweep_table(csv, "a.csv");
    EXPECT_EQ(table.identity, id);
    EXPECT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(parse_sweep_table(csv, "a.csv").size(), 2u);

    // Passes only when reading throws a SweepError whose message contains the given part; text
    // that reads without a throw is reported as a failure.
    const auto fails_with = [](const std::string& text, const std::string& says) {
        try {
            read_sweep_table(text, "a.csv");
            ADD_FAILURE() << "read: " << text;
        } catch (const SweepError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    };
    const std::size_t row = csv.find("\n1,") + 1;  // the first ranked row: design 1 (n 10, zcut 0)
    ASSERT_EQ(csv.substr(row, 10), "1,1,10,12,");
    std::string changed = csv;
    fails_with(changed.replace(row, 10, "1,1,10,13,"), "red 3, kolona segs: '13' nije vrednost dizajna 1 ('12')");
    changed = csv;
    fails_with(changed.replace(row, 10, "1,x,10,12,"), "red 3, kolona dizajn: nije ceo broj");
    changed = csv;
    fails_with(changed.replace(row, 10, "1,9,10,12,"), "kolona dizajn: istraživanje ima 4 dizajna");
    fails_with(csv.substr(csv.find('\n') + 1), "prvi red nije opis istraživanja");
    // Losing just the final newline is enough to be refused, which catches a file cut off inside
    // its last row.
    fails_with(csv.substr(0, csv.size() - 1), "se ne završava krajem reda");
    fails_with(csv + std::string(MAX_TABLE_LINE + 1, 'x') + "\n", "je duži od 65536 znakova");
    changed = csv;
    fails_with(changed.replace(changed.find("potpuno=da"), 10, "potpuno=mozda"), "potpuno mora biti da ili ne");
}

// Tables of one sweep merge; a missing design is named and refused unless a
// partial sweep is allowed, as is an interrupted table, and tables of another
// sweep or other tolerances are refused.
TEST(SweepTable, MergesTakeOnlyOneWholeSweep) {
    SweepTable a, b;
    a.identity.fields = {"10:11", "12", "5.0", "4.0", "4.0", "3.0", "0.0", "0.02", "0:1"};
    a.identity.designs = 4;
    a.identity.shard = "1/2";
    b.identity = a.identity;
    b.identity.shard = "2/2";
    // Indices 0 and 2 are designs 1 and 3, so this table alone lacks 2 and 4. Values and outcomes
    // stay empty, as the checks here rest on indices and identities.
    for (const std::uint64_t i : {0, 2}) a.rows.push_back(DesignRow{i, {}, {}});
    for (const std::uint64_t i : {1, 3}) b.rows.push_back(DesignRow{i, {}, {}});
    const std::vector<std::string> names{"a.csv", "b.csv"};
    const MergedTables whole = merge_sweep_tables({a, b}, names, false);
    EXPECT_EQ(whole.rows.size(), 4u);
    EXPECT_TRUE(whole.identity.complete);
    EXPECT_EQ(whole.identity.shard, "");
    EXPECT_EQ(whole.missing, "");
    try {
        merge_sweep_tables({a}, {"a.csv"}, false);
        ADD_FAILURE();
    } catch (const SweepError& e) {
        EXPECT_NE(std::string(e.what()).find("nedostaju dizajni 2, 4 (2 od 4)"), std::string::npos) << e.what();
    }
    const MergedTables part = merge_sweep_tables({a}, {"a.csv"}, true);
    EXPECT_FALSE(part.identity.complete);
    EXPECT_EQ(part.missing, "nedostaju dizajni 2, 4 (2 od 4)");
    // All four rows are there, yet the merge is refused on the interrupted mark alone. Allowing a
    // partial sweep takes the tables but leaves the result marked incomplete.
    SweepTable stopped = b;
    stopped.identity.complete = false;
    EXPECT_THROW(merge_sweep_tables({a, stopped}, names, false), SweepError);
    EXPECT_FALSE(merge_sweep_tables({a, stopped}, names, true).identity.complete);
    // Each change touches one part of the identity, and partial sweeps are allowed here, so a
    // missing design cannot be the cause of the refusal.
    for (const auto change : std::vector<void (*)(SweepIdentity&)>{
             [](SweepIdentity& i) { i.fields[0] = "10:12"; }, [](SweepIdentity& i) { i.designs = 5; },
             [](SweepIdentity& i) { i.length_tol = "0.002"; }, [](SweepIdentity& i) { i.angle_tol = "1"; }}) {
        SweepTable other = b;
        change(other.identity);
        EXPECT_THROW(merge_sweep_tables({a, other}, names, true), SweepError);
    }
    // Many missing designs: the first ten are named.
    SweepTable few = a;
    few.identity.designs = 100;
    // Designs 1 and 3 of 100 are present, so the list skips 3 and its tenth name is 12.
    EXPECT_EQ(merge_sweep_tables({few}, {"a.csv"}, true).missing,
              "nedostaju dizajni 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, … (98 od 100)");
}

TEST(SweepRun, AStopKeepsTheFinishedDesigns) {
    const SweepPlan plan = sweep_plan(form_with({{1, "12:40"}, {2, "12:40"}}));
    StopFlag stop{false};
    SweepControl control;
    control.stop = &stop;
    // Raising the flag only once a design is done makes sure there is a row to look at, while the
    // 29 * 29 = 841 designs leave plenty unfinished.
    control.progress = [&](std::uint64_t done, std::uint64_t) {
        if (done > 0) stop = true;
    };
    const SweepResult result = run_sweep(plan, control);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.total, 29u * 29u);
    ASSERT_FALSE(result.rows.empty());
    EXPECT_LT(result.rows.size(), result.total);
    for (std::size_t r = 0; r < result.rows.size(); ++r) {
        if (r) {
            EXPECT_LT(result.rows[r - 1].index, result.rows[r].index);
        }
    }
    const DesignRow& first = result.rows.front();
    // A design finished before the stop must equal the same design evaluated on its own, so that
    // no half-done outcome gets into the rows.
    DesignRow again = design_row(plan, first.index);
    again.outcome = evaluate_design(design_form(plan, first.index));
    EXPECT_EQ(again, first);
}

}  // namespace
}  // namespace sarvel
