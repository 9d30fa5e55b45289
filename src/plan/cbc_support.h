#pragma once
// This room's use of COIN-OR CBC, shared by the boards' cutting stock and the
// covering programme: quiet solvers, searches that end at their limits or at
// a stop request, and patterns as the columns of a programme. Included by the
// room's .cpp files only, so the solver's headers stay inside the room.

#include <vector>

#include <coin/CbcModel.hpp>
#include <coin/CoinPackedVector.hpp>
#include <coin/OsiClpSolverInterface.hpp>

#include "common/stop.h"
#include "plan/pattern_cover.h"

namespace sarvel::cbc {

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

}  // namespace sarvel::cbc
