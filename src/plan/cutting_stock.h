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
    std::size_t lower_bound = 0;  // the rounded-up bound of the linear relaxation over all patterns
    bool optimal = false;     // the board count is proven to be the fewest possible
    double gap = 0.0;         // (boards - lower_bound) / boards; 0 when proven
    std::vector<Board> board_list;  // boards in order, fullest first
};

// Takes the pieces (cut lengths finite and positive, counts 1 or more), the
// stock length and the kerf in millimetres (finite; stock positive, kerf 0 or
// more); gives the plan of that stock length. When the maximal patterns are
// few enough they are all enumerated and CBC proves its optimum over them;
// otherwise the patterns come from column generation (the linear relaxation
// priced by a knapsack that CBC solves), whose bound proves the plan when the
// integer programme over the generated patterns reaches it. Throws
// std::invalid_argument for a value out of range.
StockPlan plan_stock(const std::vector<CutPiece>& pieces, double stock_mm, double kerf_mm);

}  // namespace sarvel
