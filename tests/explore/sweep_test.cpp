#include <gtest/gtest.h>

#include "explore/explore_support.h"

namespace sarvel {
namespace {

TEST(SweepRanges, ValuesOfRangesAndPlainTexts) {
    struct Case {
        std::size_t field;
        std::string text;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {1, "8:12", {"8", "9", "10", "11", "12"}},
        {2, "8:13:2", {"8", "10", "12"}},
        {9, "0:2.5:0.5", {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5"}},
        {4, "3.5:4.5:0.25", {"3.5", "3.75", "4.0", "4.25", "4.5"}},
        // The end is reached although ten steps of 0.1 add up to a little less than 1.
        {3, "0:1:0.1", {"0.0", "0.1", "0.2", "0.30000000000000004", "0.4", "0.5", "0.6000000000000001",
                        "0.7000000000000001", "0.8", "0.9", "1.0"}},
        {3, "5", {"5"}},      // a plain value stays as typed
        {8, "1e-2", {"1e-2"}},
        {1, "-2:-1", {"-2", "-1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field_values(FORM_FIELDS[c.field], c.field <= 2, c.text), c.values) << c.text;
    }
    for (const auto& [field, text] : std::vector<std::pair<std::size_t, std::string>>{
             {1, "8:7"}, {1, "8:12:0"}, {1, "8.5:12"}, {3, "1:2:-1"}, {3, "a:2"}, {3, "1:2:3:4"}, {3, "0:inf"},
             {3, "0:1e9:1e-3"}}) {
        EXPECT_THROW(field_values(FORM_FIELDS[field], field <= 2, text), SweepError) << text;
    }
}

TEST(SweepRanges, DesignsNumberTheCombinationsLastFieldFastest) {
    const SweepPlan plan = sweep_plan(form_with({{1, "8:9"}, {2, "10:14:2"}, {9, "0:1"}}));
    ASSERT_EQ(design_count(plan), 12u);
    const FormSnapshot d = design_form(plan, 7);  // n index 1, segs index 0, zcut index 1
    EXPECT_EQ(d.texts[1], "9");
    EXPECT_EQ(d.texts[2], "10");
    EXPECT_EQ(d.texts[9], "1.0");
    EXPECT_EQ(d.texts[3], "5.0");
    EXPECT_EQ(parse_shard("2/3").k, 2u);
    for (const char* bad : {"0/2", "3/2", "1", "a/2", "1/0"}) EXPECT_THROW(parse_shard(bad), SweepError) << bad;
}

TEST(SweepRun, AStopKeepsTheFinishedDesigns) {
    const SweepPlan plan = sweep_plan(form_with({{1, "12:40"}, {2, "12:40"}}));
    StopFlag stop{false};
    SweepControl control;
    control.stop = &stop;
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
    DesignRow again = design_row(plan, first.index);
    again.outcome = evaluate_design(design_form(plan, first.index));
    EXPECT_EQ(again, first);
}

}  // namespace
}  // namespace sarvel
