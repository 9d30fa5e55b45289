#include <gtest/gtest.h>

#include "explore/explore_support.h"

namespace sarvel {
namespace {

TEST(SweepTable, ReadsBackWhatItWrites) {
    const SweepPlan plan = sweep_plan(form_with({{1, "10:12"}, {9, "0:1"}}));
    SweepResult result = run_sweep(plan, {});
    ASSERT_EQ(result.rows.size(), 6u);
    ASSERT_FALSE(result.rows[2].outcome.ok);  // n = 11
    // A failure text with every character the CSV has to quote.
    result.rows[2].outcome.failure = "polje \"a\", red 2,\nkraj";
    Constraints limits;
    limits.min_height = 4.5;
    const RankedTable table = rank_designs(result.rows, parse_rank(DEFAULT_RANK), limits);
    ASSERT_FALSE(table.dropped.empty());
    const std::string csv = sweep_table_csv(table);
    const std::vector<DesignRow> back = parse_sweep_table(csv, "t.csv");
    EXPECT_EQ(sweep_table_csv(rank_designs(back, parse_rank(DEFAULT_RANK), limits)), csv);
    std::vector<DesignRow> sorted = back;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    EXPECT_EQ(sorted, result.rows);

    EXPECT_THROW(parse_sweep_table("rang,dizajn\n", "x"), SweepError);
    EXPECT_THROW(parse_sweep_table(csv + "1,2,3\n", "x"), SweepError);
    EXPECT_THROW(merge_design_rows({back, {back[0]}}), SweepError);
}

// Shards merged give the table of the whole sweep, whatever the number of threads.
TEST(SweepTable, ShardsMergeIntoTheWholeSweep) {
    const SweepPlan plan = sweep_plan(form_with({{1, "8:12"}, {2, "8:12:2"}, {9, "0:2"}}));
    const RankOrder order = parse_rank(DEFAULT_RANK);
    SweepControl one;
    one.threads = 1;
    const std::string whole = sweep_table_csv(rank_designs(run_sweep(plan, one).rows, order, {}));
    std::vector<std::vector<DesignRow>> shards;
    for (std::uint64_t k = 1; k <= 3; ++k) {
        SweepControl control;
        control.shard = {k, 3};
        control.threads = 3;
        SweepResult part = run_sweep(plan, control);
        EXPECT_EQ(part.total, 15u);
        EXPECT_FALSE(part.stopped);
        shards.push_back(parse_sweep_table(sweep_table_csv(rank_designs(part.rows, order, {})), "part"));
    }
    EXPECT_EQ(sweep_table_csv(rank_designs(merge_design_rows(shards), order, {})), whole);
}

}  // namespace
}  // namespace sarvel
