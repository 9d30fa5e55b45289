#include "plan/cutting_stock.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include <coin/CbcModel.hpp>
#include <coin/CoinPackedMatrix.hpp>
#include <coin/CoinPackedVector.hpp>
#include <coin/OsiClpSolverInterface.hpp>

namespace sarvel {
namespace {

// A cutting pattern: how many of each piece one board yields.
using Pattern = std::vector<int>;

constexpr double kFitSlack = 1e-9;       // millimetres: a piece that fits to rounding fits
constexpr std::size_t kEnumerationNodes = 200000;  // beyond this many search steps, generate columns
constexpr int kIntegerNodes = 2000;     // branch-and-bound nodes of one integer programme
constexpr std::size_t kMaxColumns = 4000;  // columns column generation may add

struct Problem {
    std::vector<double> width;  // cut + kerf per piece
    std::vector<int> demand;
    double stock = 0.0;
};

// Silences a solver's console output.
void quiet(OsiClpSolverInterface& solver) {
    solver.messageHandler()->setLogLevel(0);
    solver.getModelPtr()->messageHandler()->setLogLevel(0);
}

// Quiet, and without strong branching: its hot starts trip over Clp's
// assertions on these small models, and the patterns' LP bound is strong.
void prepare(CbcModel& model) {
    model.setLogLevel(0);
    model.messageHandler()->setLogLevel(0);
    model.setNumberStrong(0);
    model.setNumberBeforeTrust(0);
    model.setMaximumNodes(kIntegerNodes);
    model.initialSolve();
}

CoinPackedVector column_of(const Pattern& p) {
    CoinPackedVector col;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] > 0) col.insert(static_cast<int>(i), p[i]);
    }
    return col;
}

// The master problem over the patterns: fewest boards with every demand met.
OsiClpSolverInterface master(const Problem& pr, const std::vector<Pattern>& patterns) {
    const int rows = static_cast<int>(pr.demand.size());
    CoinPackedMatrix matrix(true, 0.0, 0.0);
    matrix.setDimensions(rows, 0);
    for (const Pattern& p : patterns) matrix.appendCol(column_of(p));
    const std::size_t cols = patterns.size();
    std::vector<double> col_lb(cols, 0.0), col_ub(cols, COIN_DBL_MAX), obj(cols, 1.0);
    std::vector<double> row_lb(pr.demand.begin(), pr.demand.end()), row_ub(pr.demand.size(), COIN_DBL_MAX);
    OsiClpSolverInterface lp;
    quiet(lp);
    lp.loadProblem(matrix, col_lb.data(), col_ub.data(), obj.data(), row_lb.data(), row_ub.data());
    return lp;
}

// Every maximal pattern (no further piece fits within its demand), or false
// when the search would take too long.
bool enumerate_patterns(const Problem& pr, std::vector<Pattern>& out) {
    const std::size_t n = pr.width.size();
    Pattern current(n, 0);
    std::size_t steps = 0;
    const auto maximal = [&](double rest) {
        for (std::size_t j = 0; j < n; ++j) {
            if (current[j] < pr.demand[j] && pr.width[j] <= rest + kFitSlack) return false;
        }
        return true;
    };
    const auto search = [&](const auto& self, std::size_t i, double rest) -> bool {
        if (++steps > kEnumerationNodes) return false;
        if (i == n) {
            if (maximal(rest) && std::any_of(current.begin(), current.end(), [](int c) { return c > 0; })) {
                out.push_back(current);
            }
            return true;
        }
        const int most = std::min(pr.demand[i], static_cast<int>(std::floor((rest + kFitSlack) / pr.width[i])));
        for (int c = most; c >= 0; --c) {
            current[i] = c;
            if (!self(self, i + 1, rest - c * pr.width[i])) return false;
        }
        current[i] = 0;
        return true;
    };
    return search(search, 0, pr.stock);
}

// The pattern of greatest dual value (a bounded knapsack solved by CBC) and
// the best value any pattern could reach.
std::pair<Pattern, double> price(const Problem& pr, const double* duals, double* bound) {
    const std::size_t n = pr.width.size();
    CoinPackedMatrix row(false, 0.0, 0.0);
    row.setDimensions(0, static_cast<int>(n));
    CoinPackedVector weights;
    for (std::size_t i = 0; i < n; ++i) weights.insert(static_cast<int>(i), pr.width[i]);
    row.appendRow(weights);
    std::vector<double> col_lb(n, 0.0), col_ub(n), obj(n);
    for (std::size_t i = 0; i < n; ++i) {
        col_ub[i] = duals[i] > 1e-12 ? pr.demand[i] : 0.0;
        obj[i] = -duals[i];
    }
    const double row_lb = -COIN_DBL_MAX, row_ub = pr.stock + kFitSlack;
    OsiClpSolverInterface knap;
    quiet(knap);
    knap.loadProblem(row, col_lb.data(), col_ub.data(), obj.data(), &row_lb, &row_ub);
    for (std::size_t i = 0; i < n; ++i) knap.setInteger(static_cast<int>(i));
    CbcModel model(knap);
    prepare(model);
    model.branchAndBound();
    Pattern p(n, 0);
    const double* x = model.bestSolution();
    if (x) {
        for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<int>(std::lround(x[i]));
    }
    *bound = -model.getBestPossibleObjValue();
    return {p, x ? -model.getObjValue() : 0.0};
}

// One pattern per piece: as many of it as fit, within its demand.
std::vector<Pattern> single_piece_patterns(const Problem& pr) {
    std::vector<Pattern> out;
    for (std::size_t i = 0; i < pr.width.size(); ++i) {
        Pattern p(pr.width.size(), 0);
        p[i] = std::min(pr.demand[i], static_cast<int>(std::floor((pr.stock + kFitSlack) / pr.width[i])));
        out.push_back(p);
    }
    return out;
}

// The patterns of a first-fit-decreasing packing: with them among the
// columns, the integer programme never needs more boards than that packing.
std::vector<Pattern> first_fit_patterns(const Problem& pr) {
    std::vector<std::size_t> order(pr.width.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return pr.width[a] > pr.width[b]; });
    std::vector<Pattern> boards;
    std::vector<double> rest;
    for (std::size_t i : order) {
        for (int c = 0; c < pr.demand[i]; ++c) {
            std::size_t b = 0;
            while (b < rest.size() && pr.width[i] > rest[b] + kFitSlack) ++b;
            if (b == rest.size()) boards.emplace_back(pr.width.size(), 0), rest.push_back(pr.stock);
            ++boards[b][i];
            rest[b] -= pr.width[i];
        }
    }
    return boards;
}

// Column generation: adds priced patterns until none lowers the relaxation;
// gives the relaxation's lower bound on the board count.
double generate_columns(const Problem& pr, std::vector<Pattern>& patterns) {
    OsiClpSolverInterface lp = master(pr, patterns);
    lp.initialSolve();
    for (std::size_t added = 0;; ++added) {
        double best_possible = 0.0;
        const auto [pattern, value] = price(pr, lp.getRowPrice(), &best_possible);
        // Farley's bound holds whether or not the knapsack was solved to the end.
        const double bound = lp.getObjValue() / std::max(1.0, best_possible);
        if (value <= 1.0 + 1e-9 || added == kMaxColumns) return bound;
        patterns.push_back(pattern);
        lp.addCol(column_of(pattern), 0.0, COIN_DBL_MAX, 1.0);
        lp.resolve();
    }
}

struct IntegerSolution {
    std::vector<int> uses;  // boards cut to each pattern
    bool proven = false;
    double relaxation = 0.0;
};

// Solves the integer programme over the patterns, starting from the solution
// that cuts each pattern from first_start on once (the first-fit packing).
IntegerSolution solve_integer(const Problem& pr, const std::vector<Pattern>& patterns, std::size_t first_start) {
    OsiClpSolverInterface lp = master(pr, patterns);
    lp.initialSolve();
    IntegerSolution s;
    s.relaxation = lp.getObjValue();
    for (std::size_t j = 0; j < patterns.size(); ++j) lp.setInteger(static_cast<int>(j));
    CbcModel model(lp);
    prepare(model);
    std::vector<double> start(patterns.size(), 0.0);
    std::fill(start.begin() + static_cast<std::ptrdiff_t>(first_start), start.end(), 1.0);
    model.setBestSolution(start.data(), static_cast<int>(start.size()),
                          static_cast<double>(patterns.size() - first_start), true);
    model.branchAndBound();
    const double* x = model.bestSolution();
    if (!x) throw std::runtime_error("CBC nije našao raspored sečenja");
    for (std::size_t j = 0; j < patterns.size(); ++j) s.uses.push_back(static_cast<int>(std::lround(x[j])));
    s.proven = model.isProvenOptimal();
    return s;
}

// The boards of a solution, without the pieces cut beyond the demand.
std::vector<Board> boards_of(const Problem& pr, const std::vector<Pattern>& patterns, const std::vector<int>& uses) {
    std::vector<Pattern> boards;
    for (std::size_t j = 0; j < patterns.size(); ++j) {
        for (int k = 0; k < uses[j]; ++k) boards.push_back(patterns[j]);
    }
    for (std::size_t i = 0; i < pr.demand.size(); ++i) {
        int surplus = -pr.demand[i];
        for (const Pattern& b : boards) surplus += b[i];
        for (auto b = boards.rbegin(); b != boards.rend() && surplus > 0; ++b) {
            const int drop = std::min(surplus, (*b)[i]);
            (*b)[i] -= drop;
            surplus -= drop;
        }
    }
    std::vector<Board> out;
    for (const Pattern& b : boards) {
        Board board{{}, pr.stock};
        for (std::size_t i = 0; i < b.size(); ++i) {
            for (int k = 0; k < b[i]; ++k) {
                board.pieces.push_back(i);
                board.leftover_mm -= pr.width[i];
            }
        }
        if (!board.pieces.empty()) out.push_back(board);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Board& a, const Board& b) { return a.leftover_mm < b.leftover_mm; });
    return out;
}

void check_input(const std::vector<CutPiece>& pieces, double stock_mm, double kerf_mm) {
    if (!std::isfinite(stock_mm) || stock_mm <= 0.0) throw std::invalid_argument("dužina daske mora biti pozitivna");
    if (!std::isfinite(kerf_mm) || kerf_mm < 0.0) throw std::invalid_argument("rez mora biti 0 ili više");
    for (const CutPiece& p : pieces) {
        if (!std::isfinite(p.length_mm) || p.length_mm <= 0.0 || p.count == 0) {
            throw std::invalid_argument("komad " + p.name + " nema pozitivnu dužinu i broj");
        }
    }
}

}  // namespace

StockPlan plan_stock(const std::vector<CutPiece>& pieces, double stock_mm, double kerf_mm) {
    check_input(pieces, stock_mm, kerf_mm);
    StockPlan plan;
    plan.stock_mm = stock_mm;
    Problem pr;
    pr.stock = stock_mm;
    double cut_total = 0.0;
    for (const CutPiece& p : pieces) {
        pr.width.push_back(p.length_mm + kerf_mm);
        pr.demand.push_back(static_cast<int>(p.count));
        cut_total += p.length_mm * static_cast<double>(p.count);
    }
    plan.usable = std::all_of(pr.width.begin(), pr.width.end(), [&](double w) { return w <= stock_mm + kFitSlack; });
    if (!plan.usable || pieces.empty()) {
        plan.optimal = plan.usable;
        return plan;
    }
    std::vector<Pattern> patterns;
    const bool enumerated = enumerate_patterns(pr, patterns);
    double relaxation = 0.0;
    if (!enumerated) {
        patterns = single_piece_patterns(pr);
        relaxation = generate_columns(pr, patterns);
    }
    const std::size_t first_start = patterns.size();
    for (Pattern& p : first_fit_patterns(pr)) patterns.push_back(std::move(p));
    const IntegerSolution s = solve_integer(pr, patterns, first_start);
    if (enumerated) relaxation = s.relaxation;
    plan.board_list = boards_of(pr, patterns, s.uses);
    plan.boards = plan.board_list.size();
    plan.lower_bound = static_cast<std::size_t>(std::ceil(relaxation - 1e-6));
    plan.optimal = (enumerated && s.proven) || plan.boards <= plan.lower_bound;
    const double boards = static_cast<double>(plan.boards);
    plan.gap = plan.optimal ? 0.0 : (boards - static_cast<double>(plan.lower_bound)) / boards;
    plan.waste_percent = 100.0 * (boards * stock_mm - cut_total) / (boards * stock_mm);
    return plan;
}

}  // namespace sarvel
