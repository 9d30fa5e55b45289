#pragma once
// Checks of a board plan against independent counts: first fit decreasing
// (never fewer boards) and the volume bound (never more).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "plan/cutting_stock.h"

namespace sarvel::testing {


// A board's room for pieces that each take their cut and a kerf: the stock
// less both trims, and the kerf after its last piece, which falls within the
// offcut or the trim.
inline double board_room(double stock, double kerf, double trim) { return stock - 2.0 * trim + kerf; }

// Boards a first-fit-decreasing packing needs: an independent upper bound.
inline std::size_t first_fit_decreasing(const std::vector<CutPiece>& pieces, double stock, double kerf,
                                        double trim = 0.0) {
    stock = board_room(stock, kerf, trim);
    std::vector<double> widths;
    for (const CutPiece& p : pieces) widths.insert(widths.end(), p.count, p.length_mm + kerf);
    std::sort(widths.rbegin(), widths.rend());
    std::vector<double> rest;
    for (double w : widths) {
        auto it = std::find_if(rest.begin(), rest.end(), [&](double r) { return w <= r + 1e-9; });
        if (it == rest.end()) rest.push_back(stock - w);
        else *it -= w;
    }
    return rest.size();
}

inline std::size_t volume_bound(const std::vector<CutPiece>& pieces, double stock, double kerf, double trim = 0.0) {
    stock = board_room(stock, kerf, trim);
    double total = 0.0;
    for (const CutPiece& p : pieces) total += (p.length_mm + kerf) * static_cast<double>(p.count);
    return static_cast<std::size_t>(std::ceil(total / stock - 1e-9));
}


// Checks a plan against its pieces: every piece cut exactly as often as
// asked, each board's pieces, kerfs between them, trims and offcut adding up
// to its length with the offcut 0 or more, the count between the volume
// bound and first fit decreasing, its own lower bound below it and the gap
// as that bound gives it (0 when proven).
inline void expect_valid_plan(const std::vector<CutPiece>& pieces, double stock, double kerf, const StockPlan& plan,
                              double trim = 0.0) {
    ASSERT_TRUE(plan.usable);
    std::vector<std::size_t> cut(pieces.size(), 0);
    for (const Board& b : plan.board_list) {
        ASSERT_FALSE(b.pieces.empty());
        double used = 0.0;
        for (std::size_t i : b.pieces) {
            ++cut[i];
            used += pieces[i].length_mm;
        }
        used += static_cast<double>(b.pieces.size() - 1) * kerf + 2.0 * trim;
        EXPECT_LE(used, stock + 1e-6);
        EXPECT_NEAR(b.leftover_mm, stock - used, 1e-6);
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(cut[i], pieces[i].count) << pieces[i].name;
    EXPECT_EQ(plan.boards, plan.board_list.size());
    EXPECT_LE(plan.boards, first_fit_decreasing(pieces, stock, kerf, trim)) << "stock " << stock;
    EXPECT_GE(plan.boards, volume_bound(pieces, stock, kerf, trim)) << "stock " << stock;
    EXPECT_GE(plan.lower_bound, volume_bound(pieces, stock, kerf, trim)) << "stock " << stock;
    EXPECT_LE(plan.lower_bound, plan.boards) << "stock " << stock;
    const double n = static_cast<double>(plan.boards);
    EXPECT_DOUBLE_EQ(plan.gap, plan.optimal ? 0.0 : (n - static_cast<double>(plan.lower_bound)) / n) << "stock " << stock;
    EXPECT_EQ(plan.optimal, plan.boards == plan.lower_bound) << "stock " << stock;
}

// A valid plan whose count is proven to be the fewest.
inline void expect_sound_plan(const std::vector<CutPiece>& pieces, double stock, double kerf, const StockPlan& plan,
                              double trim = 0.0) {
    expect_valid_plan(pieces, stock, kerf, plan, trim);
    EXPECT_TRUE(plan.optimal) << "stock " << stock;
    EXPECT_EQ(plan.gap, 0.0);
}

}  // namespace sarvel::testing
