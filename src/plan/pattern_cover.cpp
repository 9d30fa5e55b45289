/*
 * Solves the covering programme with CBC: the linear relaxation first, then the pattern variables
 * made whole, the limits and any starting cover set, and the best solution read back as counts.
 */
#include "plan/pattern_cover.h"

#include <cmath>
#include <numeric>

#include "plan/cbc_support.h"

namespace sarvel {

Cover cover_demand(const std::vector<Pattern>& patterns, const std::vector<int>& demand,
                   const std::vector<double>& start, double allowable_gap, int nodes, double seconds,
                   const StopFlag* stop) {
    OsiClpSolverInterface lp;
    cbc::load_cover(patterns, demand, lp);
    lp.initialSolve();
    for (std::size_t j = 0; j < patterns.size(); ++j) lp.setInteger(static_cast<int>(j));
    CbcModel model(lp);
    cbc::prepare(model, nodes, seconds, stop);
    // Covers differ by whole bins, so a better one must save nearly 1; the 1e-6 leaves room for
    // rounding.
    model.setCutoffIncrement(1.0 - 1e-6);
    model.setAllowableGap(allowable_gap);
    if (!start.empty()) {
        model.setBestSolution(start.data(), static_cast<int>(start.size()),
                              std::accumulate(start.begin(), start.end(), 0.0), true);
    }
    model.branchAndBound();
    // A stopped search also returns here, so the flag is looked at before its solution is used.
    check_stop(stop);
    Cover c;
    const double* x = model.bestSolution();
    if (!x) return c;
    // The values are doubles: a 2.9999999 must become 3, where a plain cast would give 2.
    for (std::size_t j = 0; j < patterns.size(); ++j) c.uses.push_back(static_cast<int>(std::lround(x[j])));
    // Within the allowed gap CBC calls its cover optimal without proving it.
    c.proven = model.isProvenOptimal() && model.getAllowableGap() == 0.0;
    return c;
}

}  // namespace sarvel
