/*
 * Checks how typed option texts become plan settings and how a bad text is refused. One test
 * parses accepted texts and compares the resulting fields; the other feeds in rows that are each
 * wrong in one option and reads the thrown message. Texts go by position (paper, stock lengths,
 * kerf, sheet, gap, trim, templates), and those left off the end take their defaults, so
 * reordering the options would shift every row here.
 */
#include <gtest/gtest.h>

#include "plan/plan_options.h"

namespace sarvel {

TEST(PlanOptions, DefaultsAndTypedValuesParse) {
    const PlanSettings d = parse_plan_options({});
    EXPECT_EQ(d.paper, Paper::a4);
    EXPECT_EQ(d.stock_mm, (std::vector<double>{2400, 3000, 3600}));
    EXPECT_EQ(d.kerf_mm, 3.0);
    EXPECT_EQ(d.sheet_width_mm, 1220.0);
    EXPECT_EQ(d.sheet_height_mm, 2440.0);
    EXPECT_EQ(d.gap_mm, 3.0);
    const PlanSettings s = parse_plan_options({"Letter", " 2000 , 4200.5", "0", "600X1200", "0"});
    EXPECT_EQ(s.paper, Paper::letter);
    EXPECT_EQ(s.stock_mm, (std::vector<double>{2000, 4200.5}));
    EXPECT_EQ(s.sheet_width_mm, 600.0);
    EXPECT_EQ(s.sheet_height_mm, 1200.0);
    EXPECT_EQ(d.trim_mm, 10.0);
    EXPECT_EQ(d.templates, Templates::automatic);
    // Values on the accepted edge: a 12000 mm board passes here while 12000.5 is refused below, as
    // is a sheet side of 10001.
    const PlanSettings t = parse_plan_options({"A4", "12000", "20", "10000x100", "200", "0", " all "});
    EXPECT_EQ(t.stock_mm, std::vector<double>{12000});
    EXPECT_EQ(t.trim_mm, 0.0);
    EXPECT_EQ(t.templates, Templates::all);
    EXPECT_EQ(parse_plan_options({"A4", "3000", "3", "1220x2440", "3", "10", "none"}).templates, Templates::none);
    // Twenty different lengths, 1100 to 3000 in steps of 100, because a repeated length is
    // refused.
    std::string twenty;
    for (int k = 1; k <= 20; ++k) twenty += (k > 1 ? "," : "") + std::to_string(1000 + 100 * k);
    EXPECT_EQ(parse_plan_options({"A4", twenty}).stock_mm.size(), 20u);
    // 4000 is new and within range, so only the count of 21 can cause the refusal.
    EXPECT_THROW(parse_plan_options({"A4", twenty + ",4000"}), std::invalid_argument);
}

TEST(PlanOptions, EachBadValueNamesItsOption) {
    struct Case {
        PlanOptions options;
        const char* option;
    };
    // The other values in a row must stay acceptable, or the message could name another option.
    // "2400,5" splits into 2400 and 5, and a trim of 600 is refused though 3000 - 2 x 600 leaves
    // 1800 mm.
    const std::vector<Case> cases = {
        {{"A5", "3000", "3", "1220x2440", "3"}, "--paper"},
        {{"A4", "", "3", "1220x2440", "3"}, "--stock"},
        {{"A4", "3000,,3600", "3", "1220x2440", "3"}, "--stock"},
        {{"A4", "3000,3000", "3", "1220x2440", "3"}, "--stock"},
        {{"A4", "3000,-1", "3", "1220x2440", "3"}, "--stock"},
        {{"A4", "3000,inf", "3", "1220x2440", "3"}, "--stock"},
        {{"A4", "3000", "-0.5", "1220x2440", "3"}, "--kerf"},
        {{"A4", "3000", "3,5", "1220x2440", "3"}, "--kerf"},
        {{"A4", "3000", "3", "1220", "3"}, "--sheet"},
        {{"A4", "3000", "3", "0x2440", "3"}, "--sheet"},
        {{"A4", "3000", "3", "1220x", "3"}, "--sheet"},
        {{"A4", "3000", "3", "1220x2440", "nan"}, "--gap"},
        // Beyond what a workshop has, or not what was meant.
        {{"A4", "1e300", "3", "1220x2440", "3"}, "--stock"},
        {{"A4", "12000.5", "3", "1220x2440", "3"}, "--stock"},
        {{"A4", "2400,5", "3", "1220x2440", "3"}, "--stock"},
        {{"A4", "3000", "1e6", "1220x2440", "3"}, "--kerf"},
        {{"A4", "3000", "3", "1220x10001", "3"}, "--sheet"},
        {{"A4", "3000", "3", "50x2440", "3"}, "--sheet"},
        {{"A4", "3000", "3", "1220x2440", "1e6"}, "--gap"},
        {{"A4", "3000", "3", "1220x2440", "3", "-1"}, "--trim"},
        {{"A4", "3000", "3", "1220x2440", "3", "600"}, "--trim"},
        {{"A4", "3000,1000", "3", "1220x2440", "3", "500"}, "--trim"},  // nothing left of the 1000 mm board
        {{"A4", "3000", "3", "1220x2440", "3", "10", "some"}, "--templates"},
    };
    for (const Case& c : cases) {
        try {
            parse_plan_options(c.options);
            // Records the failure without throwing, so the remaining rows still run.
            ADD_FAILURE() << c.option << " accepted";
        } catch (const std::invalid_argument& e) {
            // Searching back from position 0 can match only at the start, so the message must
            // begin with the option.
            EXPECT_EQ(std::string(e.what()).rfind(std::string(c.option) + ": ", 0), 0u) << e.what();
        }
    }
}

}  // namespace sarvel
