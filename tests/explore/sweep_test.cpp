/*
 * Checks how a sweep is expanded and run: range texts become lists of values, the combinations of
 * those values are numbered as designs, and shards divide the numbers among runs. Much of it
 * probes the ends of the integer and floating-point ranges, where a plain count or step would
 * overflow. The last test interrupts a real run from its progress callback and checks that the
 * rows it kept are complete and in order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "explore/explore_support.h"

namespace sarvel {
namespace {

TEST(SweepRanges, ValuesOfRangesAndPlainTexts) {
    struct Case {
        std::size_t field;
        std::string text;
        std::vector<std::string> values;
    };
    // A range is FROM:TO or FROM:TO:STEP, with a step of 1 when none is given. TO is included only
    // if a step lands on it: 8:13:2 ends at 12, and 0.7:0.95:0.1 at 0.9. The pairs at both ends of
    // the signed 64-bit range check that stepping does not overflow.
    const Case cases[] = {
        {1, "8:12", {"8", "9", "10", "11", "12"}},
        {2, "8:13:2", {"8", "10", "12"}},
        {9, "0:2.5:0.5", {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5"}},
        {4, "3.5:4.5:0.25", {"3.5", "3.75", "4.0", "4.25", "4.5"}},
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
        // Fields 1 and 2 take whole numbers, the others decimals, which is why 100:300:100 gives
        // "100.0" in field 3.
        EXPECT_EQ(field_values(FORM_FIELDS[c.field], c.field <= 2, c.text), c.values) << c.text;
    }
    // Besides malformed, reversed and non-finite ranges, some here are well formed but far too
    // long: 0:1e9:1e-3 would have about 10^12 values, and 1e308 divided by 1e-308 overflows a
    // double.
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
    // With 2, 3 and 2 values, one step of n spans 6 designs and one step of segs 2, so 7 = 1·6 +
    // 0·2 + 1.
    const FormSnapshot d = design_form(plan, 7);  // n index 1, segs index 0, zcut index 1
    EXPECT_EQ(d.texts[1], "9");
    EXPECT_EQ(d.texts[2], "10");
    EXPECT_EQ(d.texts[9], "1.0");
    EXPECT_EQ(d.texts[3], "5.0");
    EXPECT_EQ(parse_shard("2/3").k, 2u);
    // A shard K/N needs both numbers and 1 ≤ K ≤ N.
    for (const char* bad : {"0/2", "3/2", "1", "a/2", "1/0"}) EXPECT_THROW(parse_shard(bad), SweepError) << bad;
}

// Counting never builds the values or wraps: a sweep too large to number
// fails at once, and a shard's share is right for any count and slicing.
TEST(SweepRanges, CountsAreCheckedWithoutBuildingAnything) {
    FormSnapshot form = default_form();
    // Each field here has a million values. Four such fields already make 10^24 combinations,
    // beyond the 1.8·10^19 that 64 bits hold, while the three fields below make 10^18 and fit.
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
    // Shares differ by at most one, with the larger ones first: 10 designs in 3 shards give 4, 3
    // and 3. For the largest count over 2^63 shards the quotient is 1 and the remainder 2^63 − 1,
    // so shard 1 gets 2 and the last gets 1. Rounding up by adding N − 1 to the count would wrap
    // there.
    for (const Case& c : {Case{10, {1, 3}, 4}, {10, {3, 3}, 3}, {2, {3, 3}, 0}, {10, {1, half}, 1},
                          {most, {1, half}, 2}, {most, {half, half}, 1}, {most, {1, most}, 1}, {most, {1, 1}, most},
                          {0, {1, 1}, 0}}) {
        EXPECT_EQ(shard_designs(c.count, c.shard), c.designs) << c.count << " " << c.shard.k << "/" << c.shard.n;
    }
    EXPECT_EQ(parse_shard("9223372036854775807/9223372036854775807").n, 9223372036854775807u);
    // A shard beyond the limit is refused before any design is evaluated.
    SweepControl control;
    control.shard = {1, 1};
    // 1001 · 1000 designs all fall to the single shard 1/1.
    EXPECT_THROW(run_sweep(sweep_plan(form_with({{1, "1:1001"}, {2, "1:1000"}})), control), SweepError);
}

TEST(SweepRun, AStopKeepsTheFinishedDesigns) {
    const SweepPlan plan = sweep_plan(form_with({{1, "12:40"}, {2, "12:40"}}));
    StopFlag stop{false};
    SweepControl control;
    control.stop = &stop;
    control.progress = [&](std::uint64_t done, std::uint64_t) {
        // The callback may report 0 finished designs, so the stop waits for the first one;
        // otherwise the run could end with no rows to check.
        if (done > 0) stop = true;
    };
    const SweepResult result = run_sweep(plan, control);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.total, 29u * 29u);
    ASSERT_FALSE(result.rows.empty());
    // How many designs finish after the stop depends on timing, so only bounds are checked. The
    // 841 designs leave ample room to stop before the end.
    EXPECT_LT(result.rows.size(), result.total);
    for (std::size_t r = 0; r < result.rows.size(); ++r) {
        if (r) {
            // Strictly rising indices rule out duplicates as well as disorder, but allow gaps
            // where designs were not finished.
            EXPECT_LT(result.rows[r - 1].index, result.rows[r].index);
        }
    }
    const DesignRow& first = result.rows.front();
    // Rebuilds the row from the plan and its index alone. Equality shows that a row kept after a
    // stop holds a full evaluation, not a partial one.
    DesignRow again = design_row(plan, first.index);
    again.outcome = evaluate_design(design_form(plan, first.index));
    EXPECT_EQ(again, first);
}

}  // namespace
}  // namespace sarvel
