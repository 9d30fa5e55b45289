/*
 * Prepares covering problems for the CBC and Clp solvers: each pattern becomes a column, each
 * demand a row, and the total number of patterns used is minimised. It also silences the solvers
 * and bounds a search by nodes, time and a stop flag.
 */
#include "plan/cbc_support.h"

#include <coin/CoinPackedMatrix.hpp>

namespace sarvel::cbc {
namespace {

// Ends a CBC search at its next event once the stop flag is set.
class StopHandler : public CbcEventHandler {
public:
    explicit StopHandler(const StopFlag* flag) : flag_(flag) {}
    CbcAction event(CbcEvent) override {
        // Without a flag the search is never ended here. A relaxed read is enough, as no other
        // data is passed along with the flag.
        return flag_ && flag_->load(std::memory_order_relaxed) ? stop : noAction;
    }
    // The clone shares the flag's address, so the flag must outlive the model.
    CbcEventHandler* clone() const override { return new StopHandler(*this); }

private:
    const StopFlag* flag_;
};

}  // namespace

void quiet(OsiClpSolverInterface& solver) {
    solver.messageHandler()->setLogLevel(0);
    solver.getModelPtr()->messageHandler()->setLogLevel(0);
}

void prepare(CbcModel& model, int nodes, double seconds, const StopFlag* stop) {
    model.setLogLevel(0);
    model.messageHandler()->setLogLevel(0);
    model.setNumberStrong(0);
    model.setNumberBeforeTrust(0);
    model.setMaximumNodes(nodes);
    model.setMaximumSeconds(seconds);
    const StopHandler handler(stop);
    // CBC keeps a clone of the handler, so the local one may end with this function.
    model.passInEventHandler(&handler);
}

CoinPackedVector column_of(const Pattern& p) {
    CoinPackedVector col;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Only used rows are stored: {2, 0, 1} gives 2 in row 0 and 1 in row 2.
        if (p[i] > 0) col.insert(static_cast<int>(i), p[i]);
    }
    return col;
}

void load_cover(const std::vector<Pattern>& patterns, const std::vector<int>& demand, OsiClpSolverInterface& lp) {
    CoinPackedMatrix matrix(true, 0.0, 0.0);
    // The row count is set first, so rows that no pattern covers still exist.
    matrix.setDimensions(static_cast<int>(demand.size()), 0);
    for (const Pattern& p : patterns) matrix.appendCol(column_of(p));
    const std::size_t cols = patterns.size();
    std::vector<double> col_lb(cols, 0.0), col_ub(cols, COIN_DBL_MAX), obj(cols, 1.0);
    // Rows have a lower bound only, so overproduction is allowed: pattern {2, 1} against demand
    // {4, 3} must be used 3 times, giving 6 and 3.
    std::vector<double> row_lb(demand.begin(), demand.end()), row_ub(demand.size(), COIN_DBL_MAX);
    quiet(lp);
    lp.loadProblem(matrix, col_lb.data(), col_ub.data(), obj.data(), row_lb.data(), row_ub.data());
}

}  // namespace sarvel::cbc
