#pragma once
// Struts from stock boards: the one-dimensional cutting-stock problem. Each
// board of a stock length yields the pieces of one cutting pattern; every
// piece takes its cut length plus the saw's kerf. The fewest boards come from
// an integer programme over the patterns, solved with COIN-OR CBC.

#include <cstddef>
#include <string>
#include <vector>

#include "common/stop.h"

namespace sarvel {

// Pieces cut alike: a strut part's name, its cut length and how many.
struct CutPiece {
    std::string name;
    double length_mm = 0.0;
    std::size_t count = 0;
};

// One board and the pieces cut from it. Its length is the pieces, a kerf
// between each two of them, the trim at both ends and the offcut:
// stock = sum of cuts + (pieces - 1) * kerf + 2 * trim + leftover. The cuts
// that take off the trim and the offcut fall within them.
struct Board {
    std::vector<std::size_t> pieces;  // indices into the piece list, longest first
    double leftover_mm = 0.0;         // the offcut
};

// The plan for one stock length.
struct StockPlan {
    double stock_mm = 0.0;
    double kerf_mm = 0.0, trim_mm = 0.0;  // as planned with
    bool usable = false;      // false when a piece is longer than the board less its trim
    std::size_t boards = 0;   // boards to buy
    double waste_percent = 0.0;  // 100 * (boards * stock - sum of cuts) / (boards * stock)
    std::size_t lower_bound = 0;  // no plan of the true lengths takes fewer boards
    bool optimal = false;     // the board count is proven to be the fewest possible
    double gap = 0.0;         // (boards - lower_bound) / boards; 0 when proven
    std::vector<Board> board_list;  // boards in order, fullest first
};

// Takes the pieces (cut lengths finite and positive, counts 1 or more), the
// stock length, the kerf and the trim per board end in millimetres (finite;
// stock positive, kerf and trim 0 or more) and a stop flag or none; gives the
// plan of that stock length. A board holds pieces whose cuts with a kerf
// between each two fit within the stock less twice the trim. Pieces within
// 0.1 mm of each other in length are planned as one class (with the longest
// of them, so every board holds what it lists). When first fit decreasing
// already meets the volume bound it is the plan; otherwise column generation
// finds the relaxation over the classes' cutting patterns (all maximal ones
// when they are few), its solution rounded down and the rest first-fitted
// gives a start, and CBC improves on the better of that and first fit until
// it is within 0.5 % of the lower bound or its node and time limits end it,
// so the plan never takes more boards than first fit. The count is proven
// when it meets a lower bound on the true lengths: the volume bound or
// Farley's bound from the relaxation's duals; else the gap is reported.
// Throws std::invalid_argument for a value out of range, RunStopped when the
// flag is set (looked at between pricings and at CBC's nodes).
StockPlan plan_stock(const std::vector<CutPiece>& pieces, double stock_mm, double kerf_mm, double trim_mm = 0.0,
                     const StopFlag* stop = nullptr);

}  // namespace sarvel
