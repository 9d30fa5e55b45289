#pragma once
// The covering programme over patterns: the fewest bins, each filled to one
// of the given patterns, that meet a demand per item. Boards cut to cutting
// patterns and sheets laid as earlier plans laid them are both such bins.
// Solved with COIN-OR CBC.

#include <vector>

#include "common/stop.h"

namespace sarvel {

// How many of each item one bin holds, one entry per item.
using Pattern = std::vector<int>;

// Bins per pattern, and whether CBC proved their count the fewest.
struct Cover {
    std::vector<int> uses;  // empty when CBC found no cover
    bool proven = false;
};

// Takes patterns, the demand per item, a starting cover (bins per pattern, or
// empty), the bins the answer may lie above the bound and still end the
// search, CBC's node and time limits and a stop flag or none; gives the
// fewest bins CBC finds, in whole numbers per pattern, every demand met.
// Bins are whole, so a cover one below the best found is the next looked
// for. Throws RunStopped when the flag is set. Exponential at worst, bounded
// by the limits; with a time limit not reached, the same on every machine.
Cover cover_demand(const std::vector<Pattern>& patterns, const std::vector<int>& demand,
                   const std::vector<double>& start, double allowable_gap, int nodes, double seconds,
                   const StopFlag* stop);

}  // namespace sarvel
