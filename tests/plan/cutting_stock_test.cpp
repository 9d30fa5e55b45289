#include <gtest/gtest.h>

#include <cmath>

#include "plan/cutting_stock.h"
#include "plan/plan_check.h"

namespace sarvel {
using testing::expect_sound_plan;

TEST(CuttingStock, HandMadeCasesReachTheirKnownOptimum) {
    struct Case {
        std::vector<CutPiece> pieces;
        double stock, kerf;
        std::size_t boards;
    };
    const std::vector<Case> cases = {
        {{{"A1", 1000, 3}}, 3000, 0, 1},  // exactly one board
        {{{"A1", 1000, 3}}, 3000, 3, 2},  // the kerf pushes the third piece off
        {{{"A1", 997, 3}}, 3000, 3, 1},
        {{{"A1", 998, 3}}, 3000, 3, 1},   // three cuts and the two kerfs between them fill the board exactly
        {{{"A1", 2398.6, 1}}, 2400, 3, 1},  // no kerf after the board's only piece
        // First fit decreasing takes 3 boards (700+700, 600+600+..., ...); two suffice.
        {{{"A1", 700, 2}, {"B1", 600, 2}, {"C1", 400, 2}, {"D1", 300, 2}}, 2000, 0, 2},
        {{{"A1", 2500, 1}, {"B1", 400, 5}}, 3000, 3, 2},
    };
    for (const Case& c : cases) {
        const StockPlan plan = plan_stock(c.pieces, c.stock, c.kerf);
        EXPECT_EQ(plan.boards, c.boards) << c.pieces.front().name << " " << c.stock;
        expect_sound_plan(c.pieces, c.stock, c.kerf, plan);
    }
}

// The trim comes off both ends of every board: a board holds its pieces with
// a kerf between each two within the stock less twice the trim, and its
// pieces, kerfs, trims and offcut add up to its length.
TEST(CuttingStock, TrimComesOffBothEndsOfEveryBoard) {
    struct Case {
        std::vector<CutPiece> pieces;
        double stock, kerf, trim;
        std::size_t boards;
        bool usable;
    };
    const std::vector<Case> cases = {
        {{{"A1", 2380, 1}}, 2400, 3, 10, 1, true},     // 2380 + 2 * 10 = 2400
        {{{"A1", 2380.5, 1}}, 2400, 3, 10, 0, false},  // half a millimetre short
        {{{"A1", 990, 3}}, 3000, 3, 10, 1, true},      // 2970 + 2 * 3 + 20 = 2996 fits in 3000
        {{{"A1", 992, 3}}, 3000, 3, 10, 2, true},      // 2976 + 6 + 20 = 3002 does not
        {{{"A1", 700, 4}, {"B1", 300, 4}}, 2040, 0, 20, 2, true},  // two boards of 700 + 300 + 700 + 300
    };
    for (const Case& c : cases) {
        const StockPlan plan = plan_stock(c.pieces, c.stock, c.kerf, c.trim);
        EXPECT_EQ(plan.usable, c.usable) << c.pieces.front().length_mm;
        EXPECT_EQ(plan.boards, c.boards) << c.pieces.front().length_mm;
        if (!c.usable) continue;
        EXPECT_EQ(plan.trim_mm, c.trim);
        EXPECT_EQ(plan.kerf_mm, c.kerf);
        testing::expect_valid_plan(c.pieces, c.stock, c.kerf, plan, c.trim);
        EXPECT_TRUE(plan.optimal);
    }
    EXPECT_THROW(plan_stock({{"A1", 100, 1}}, 3000, 3, 1500), std::invalid_argument);
    EXPECT_THROW(plan_stock({{"A1", 100, 1}}, 3000, 3, -1), std::invalid_argument);
}

TEST(CuttingStock, ABoardShorterThanAPieceIsUnusableAndBadValuesThrow) {
    const StockPlan plan = plan_stock({{"A1", 2500, 2}}, 2400, 3);
    EXPECT_FALSE(plan.usable);
    EXPECT_EQ(plan.boards, 0u);
    EXPECT_THROW(plan_stock({{"A1", 100, 1}}, 0, 3), std::invalid_argument);
    EXPECT_THROW(plan_stock({{"A1", 100, 1}}, 3000, -1), std::invalid_argument);
    EXPECT_THROW(plan_stock({{"A1", 0, 1}}, 3000, 3), std::invalid_argument);
    EXPECT_THROW(plan_stock({{"A1", 100, 1}}, NAN, 3), std::invalid_argument);
}

// Many distinct lengths: too many patterns to enumerate, so the patterns come
// from column generation. The plan is valid, never worse than first fit, and
// says honestly whether its bound proves it.
TEST(CuttingStock, ColumnGenerationOnManyDistinctLengths) {
    std::vector<CutPiece> pieces;
    for (int i = 0; i < 60; ++i) pieces.push_back({"P" + std::to_string(i), 300.0 + 7.3 * i, std::size_t(1 + i % 4)});
    testing::expect_valid_plan(pieces, 3600, 3, plan_stock(pieces, 3600, 3));
}

// Pieces a hair apart in length are cut as one class with the longest of
// them: the boards still hold the true lengths and the count is proven.
TEST(CuttingStock, NearlyEqualLengthsShareBoards) {
    // First fit decreasing takes 3 boards; 500 + 300 + 200 and 400 + 300 + 300 fill two exactly.
    const std::vector<CutPiece> pieces = {
        {"A1", 500.0, 1}, {"B1", 400.0, 1}, {"C1", 300.0, 1}, {"C2", 299.98, 1}, {"C3", 299.96, 1}, {"D1", 200.0, 1}};
    const StockPlan plan = plan_stock(pieces, 1000, 0);
    EXPECT_EQ(testing::first_fit_decreasing(pieces, 1000, 0), 3u);
    EXPECT_EQ(plan.boards, 2u);
    expect_sound_plan(pieces, 1000, 0, plan);
}

// A stop asked for ends the plan at its next step: before the search when
// first fit leaves a gap, never when first fit is already proven.
TEST(CuttingStock, AStopEndsThePlan) {
    StopFlag stop{true};
    std::vector<CutPiece> pieces;
    for (int i = 0; i < 60; ++i) pieces.push_back({"P" + std::to_string(i), 300.0 + 7.3 * i, std::size_t(1 + i % 4)});
    EXPECT_THROW(plan_stock(pieces, 3600, 3, 0, &stop), RunStopped);
}

}  // namespace sarvel
