#pragma once
// Struts from stock boards: the one-dimensional cutting-stock problem. Each
// board of a stock length yields the pieces of one cutting pattern; every
// piece takes its cut length plus the saw's kerf. The fewest boards come from
// an integer programme over the patterns, solved with COIN-OR CBC.

#include <cstddef>
#include <string>
#include <vector>

namespace sarvel {

// Pieces cut alike: a strut part's name, its cut length and how many.
struct CutPiece {
    std::string name;
    double length_mm = 0.0;
    std::size_t count = 0;
};

// One board and the pieces cut from it.
struct Board {
    std::vector<std::size_t> pieces;  // indices into the piece list, longest first
    double leftover_mm = 0.0;         // stock - sum of (cut + kerf)
};

// The plan for one stock length.
struct StockPlan {
    double stock_mm = 0.0;
    bool usable = false;      // false when a piece with its kerf is longer than the board
    std::size_t boards = 0;   // boards to buy
    double waste_percent = 0.0;  // 100 * (boards * stock - sum of cuts) / (boards * stock)
    std::size_t lower_bound = 0;  // no plan of the true lengths takes fewer boards
    bool optimal = false;     // the board count is proven to be the fewest possible
    double gap = 0.0;         // (boards - lower_bound) / boards; 0 when proven
    std::vector<Board> board_list;  // boards in order, fullest first
};

// Takes the pieces (cut lengths finite and positive, counts 1 or more), the
// stock length and the kerf in millimetres (finite; stock positive, kerf 0 or
// more); gives the plan of that stock length. Pieces within 0.1 mm of each
// other in length are planned as one class (with the longest of them, so
// every board holds what it lists). When first fit decreasing already meets
// the volume bound it is the plan; otherwise CBC solves the integer programme
// over the classes' cutting patterns (all maximal ones when they are few,
// else those column generation finds), started from the first-fit packing,
// so the plan never takes more boards than first fit. The count is proven
// when it meets a lower bound on the true lengths: the volume bound or
// Farley's bound from the relaxation's duals; else the gap is reported.
// Throws std::invalid_argument for a value out of range.
StockPlan plan_stock(const std::vector<CutPiece>& pieces, double stock_mm, double kerf_mm);

}  // namespace sarvel
