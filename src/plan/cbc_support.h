#pragma once
// This room's use of COIN-OR CBC, shared by the boards' cutting stock and the
// sheets' nesting: quiet solvers, searches that end at their limits or at a
// stop request, and the covering programme over patterns (the fewest bins,
// each filled to one pattern, that meet a demand). Included by the room's
// .cpp files only, so the solver's headers stay inside the room.

#include <vector>

#include <coin/CbcEventHandler.hpp>
#include <coin/CbcModel.hpp>
#include <coin/CoinPackedVector.hpp>
#include <coin/OsiClpSolverInterface.hpp>

#include "common/stop.h"

namespace sarvel::cbc {

// How many of each item one bin holds, one entry per item.
using Pattern = std::vector<int>;

// Silences a solver's console output.
void quiet(OsiClpSolverInterface& solver);

// Takes a model, its node limit, its wall-time limit in seconds and a stop
// flag or none; makes the search quiet, without strong branching (its hot
// starts trip over Clp's assertions on these small models, and a pattern
// programme's LP bound is strong) and ending at its limits or at a stop.
void prepare(CbcModel& model, int nodes, double seconds, const StopFlag* stop);

// The pattern as a column: its nonzero counts by item.
CoinPackedVector column_of(const Pattern& p);

// Takes patterns and the demand per item; loads into lp the covering
// programme: minimise the bins, every demand met, each pattern used 0 or
// more times (continuous; the caller marks integers).
void load_cover(const std::vector<Pattern>& patterns, const std::vector<int>& demand, OsiClpSolverInterface& lp);

// Bins per pattern, and whether CBC proved their count the fewest.
struct Cover {
    std::vector<int> uses;  // empty when CBC found no cover
    bool proven = false;
};

// Takes patterns, the demand per item, a starting cover (bins per pattern, or
// empty), the bins the answer may lie above the bound and still end the
// search, CBC's node and time limits and a stop flag or none; gives the
// fewest bins CBC finds, in whole numbers per pattern. Bins are whole, so a
// cover one below the best found is the next looked for. Throws RunStopped
// when the flag is set. Exponential at worst, bounded by the limits.
Cover cover_demand(const std::vector<Pattern>& patterns, const std::vector<int>& demand,
                   const std::vector<double>& start, double allowable_gap, int nodes, double seconds,
                   const StopFlag* stop);

}  // namespace sarvel::cbc
