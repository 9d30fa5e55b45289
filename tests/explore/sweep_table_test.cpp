/*
 * Checks the CSV form of a sweep: rows are ranked, written as text, read back and merged, and must
 * come out unchanged. The first two tests run real sweeps and compare whole CSV texts, so a lost
 * row or a changed digit shows up. The third corrupts a table that carries its sweep's identity
 * and checks the message for each fault. The last builds tables by hand and checks which ones may
 * be merged. Design indices start at 0 in memory, while the CSV and the messages count designs
 * from 1.
 */
#include <gtest/gtest.h>

#include "explore/explore_support.h"

namespace sarvel {
namespace {

// Three values of n times two of zcut give six designs. The last field runs fastest, so index 2 is
// n = 11 with the first zcut.
TEST(SweepTable, ReadsBackWhatItWrites) {
    const SweepPlan plan = sweep_plan(form_with({{1, "10:12"}, {9, "0:1"}}));
    SweepResult result = run_sweep(plan, {});
    ASSERT_EQ(result.rows.size(), 6u);
    ASSERT_FALSE(result.rows[2].outcome.ok);  // n = 11
    // A failure text with every character the CSV has to quote.
    result.rows[2].outcome.failure = "polje \"a\", red 2,\nkraj";
    Constraints limits;
    // The limit has to drop at least one design, so that the table holds dropped rows as well as
    // ranked and failed ones.
    limits.min_height = 4.5;
    const RankedTable table = rank_designs(result.rows, parse_rank(DEFAULT_RANK), limits);
    ASSERT_FALSE(table.dropped.empty());
    const std::string csv = sweep_table_csv(table);
    const std::vector<DesignRow> back = parse_sweep_table(csv, "t.csv");
    // Ranking the rows read back must give the same text again, which needs every figure to
    // survive the trip through decimal text.
    EXPECT_EQ(sweep_table_csv(rank_designs(back, parse_rank(DEFAULT_RANK), limits)), csv);
    std::vector<DesignRow> sorted = back;
    // The table is in rank order; sorting by index restores the sweep's order for the comparison.
    // Equality also shows that dropped and failed rows are written out, not just ranked ones.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    EXPECT_EQ(sorted, result.rows);

    EXPECT_THROW(parse_sweep_table("rang,dizajn\n", "x"), SweepError);
    // A row with too few columns is refused, even after a valid table.
    EXPECT_THROW(parse_sweep_table(csv + "1,2,3\n", "x"), SweepError);
    // A design may appear only once in a merge, even when both copies are identical.
    EXPECT_THROW(merge_design_rows({back, {back[0]}}), SweepError);
}

// Shards merged give the table of the whole sweep, whatever the number of threads.
TEST(SweepTable, ShardsMergeIntoTheWholeSweep) {
    // 5 values of n, 3 of segs and 3 of zcut make 45 designs, so each of the three shards has 15.
    const SweepPlan plan = sweep_plan(form_with({{1, "8:12"}, {2, "8:12:2"}, {9, "0:2"}}));
    const RankOrder order = parse_rank(DEFAULT_RANK);
    SweepControl one;
    one.threads = 1;
    // The reference comes from a single thread, while the shards below use three, so a result that
    // depended on scheduling would differ.
    const std::string whole = sweep_table_csv(rank_designs(run_sweep(plan, one).rows, order, {}));
    std::vector<std::vector<DesignRow>> shards;
    for (std::uint64_t k = 1; k <= 3; ++k) {
        SweepControl control;
        control.shard = {k, 3};
        control.threads = 3;
        SweepResult part = run_sweep(plan, control);
        // The total counts the shard's own designs, not the 45 of the sweep.
        EXPECT_EQ(part.total, 15u);
        EXPECT_FALSE(part.stopped);
        // Each shard passes through its CSV text, so the merge gets rows in rank order and has to
        // work from what the file holds.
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
    // The identity holds the field texts from form field 1 on, hence the shift by one.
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

    // Passes only if reading throws a SweepError whose message contains the given text. Reading
    // without an error is a failure too.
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
    // replace() edits the string in place, so each case starts again from a fresh copy of the
    // valid table.
    std::string changed = csv;
    fails_with(changed.replace(row, 10, "1,1,10,13,"), "red 3, kolona segs: '13' nije vrednost dizajna 1 ('12')");
    changed = csv;
    fails_with(changed.replace(row, 10, "1,x,10,12,"), "red 3, kolona dizajn: nije ceo broj");
    changed = csv;
    fails_with(changed.replace(row, 10, "1,9,10,12,"), "kolona dizajn: istraživanje ima 4 dizajna");
    fails_with(csv.substr(csv.find('\n') + 1), "prvi red nije opis istraživanja");
    // Without its last newline a table could have been cut off in the middle of a row, so it is
    // refused.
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
    // Shard 1/2 gets indices 0 and 2, and shard 2/2 gets 1 and 3. The messages call the latter
    // designs 2 and 4.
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
    // All four rows are present here, yet the incomplete mark alone is enough for refusal, and it
    // carries over to the result when a partial sweep is allowed.
    SweepTable stopped = b;
    stopped.identity.complete = false;
    EXPECT_THROW(merge_sweep_tables({a, stopped}, names, false), SweepError);
    EXPECT_FALSE(merge_sweep_tables({a, stopped}, names, true).identity.complete);
    // Each change alters one part of the identity. Allowing a partial sweep excuses missing
    // designs, not a different sweep, so all four are refused with the flag set.
    for (const auto change : std::vector<void (*)(SweepIdentity&)>{
             [](SweepIdentity& i) { i.fields[0] = "10:12"; }, [](SweepIdentity& i) { i.designs = 5; },
             [](SweepIdentity& i) { i.length_tol = "0.002"; }, [](SweepIdentity& i) { i.angle_tol = "1"; }}) {
        SweepTable other = b;
        change(other.identity);
        EXPECT_THROW(merge_sweep_tables({a, other}, names, true), SweepError);
    }
    // Many missing designs: the first ten are named.
    SweepTable few = a;
    // Two of 100 designs are present, so 98 are missing; the list skips 1 and 3 and stops after
    // ten numbers.
    few.identity.designs = 100;
    EXPECT_EQ(merge_sweep_tables({few}, {"a.csv"}, true).missing,
              "nedostaju dizajni 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, … (98 od 100)");
}

}  // namespace
}  // namespace sarvel
