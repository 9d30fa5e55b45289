#include "plan/cutting_stock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include <coin/CglGomory.hpp>
#include <coin/CglKnapsackCover.hpp>
#include <coin/CglMixedIntegerRounding2.hpp>
#include <coin/CoinPackedMatrix.hpp>
#include <coin/CoinPackedVector.hpp>
#include <coin/OsiClpSolverInterface.hpp>

#include "plan/cbc_support.h"
#include "plan/pattern_cover.h"

namespace sarvel {
namespace {

constexpr double kFitSlack = 1e-9;           // millimetres: a piece that fits to rounding fits
constexpr double kClassSpread = 0.1;         // millimetres: pieces this close in length are cut alike
constexpr std::size_t kEnumerationSteps = 200000;  // beyond this many search steps, generate columns
constexpr std::size_t kMaxColumns = 200;     // columns column generation may add
constexpr std::size_t kLongPricings = 2;     // pricings column generation may give many nodes
constexpr int kIntegerNodes = 1000;          // branch-and-bound nodes of one integer programme
constexpr int kBoundNodes = 20000;           // nodes of the knapsack that bounds the relaxation over every pattern
constexpr int kPricingNodes = 500;           // nodes of one pricing knapsack
constexpr double kSolverSeconds = 10.0;      // wall time of one CBC search, which then gives its best
constexpr double kPricingSeconds = 10.0;     // wall time column generation may take in all
constexpr double kCloseEnough = 0.005;       // a plan within this fraction of the bound is kept

// Pieces of nearly one length, planned as one: every pattern is built with
// the longest of them (so it holds any of them), and the lower bound is
// priced with the shortest (so it holds for the true lengths).
struct Problem {
    std::vector<double> upper;  // longest cut + kerf per class
    std::vector<double> lower;  // shortest cut + kerf per class
    std::vector<int> demand;
    std::vector<std::vector<std::size_t>> members;  // piece indices per class
    double stock = 0.0;
};

Problem classes_of(const std::vector<CutPiece>& pieces, double stock, double kerf) {
    std::vector<std::size_t> order(pieces.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return pieces[a].length_mm > pieces[b].length_mm; });
    Problem pr;
    pr.stock = stock;
    for (std::size_t i : order) {
        const double w = pieces[i].length_mm + kerf;
        if (pr.upper.empty() || pr.upper.back() - w > kClassSpread) {
            pr.upper.push_back(w);
            pr.lower.push_back(w);
            pr.demand.push_back(0);
            pr.members.emplace_back();
        }
        pr.lower.back() = w;
        pr.demand.back() += static_cast<int>(pieces[i].count);
        pr.members.back().push_back(i);
    }
    return pr;
}

// The ceiling of a bound computed in floating point, forgiving its rounding.
std::size_t ceil_bound(double bound) { return static_cast<std::size_t>(std::max(0.0, std::ceil(bound - 1e-6))); }

// Every maximal pattern of the classes' upper widths (no further piece fits
// within its demand), or false when the search would take too long.
bool enumerate_patterns(const Problem& pr, std::vector<Pattern>& out) {
    const std::size_t n = pr.upper.size();
    Pattern current(n, 0);
    std::size_t steps = 0;
    const auto maximal = [&](double rest) {
        for (std::size_t j = 0; j < n; ++j) {
            if (current[j] < pr.demand[j] && pr.upper[j] <= rest + kFitSlack) return false;
        }
        return true;
    };
    const auto search = [&](const auto& self, std::size_t i, double rest) -> bool {
        if (++steps > kEnumerationSteps) return false;
        if (i == n) {
            if (maximal(rest) && std::any_of(current.begin(), current.end(), [](int c) { return c > 0; })) {
                out.push_back(current);
            }
            return true;
        }
        const int most = std::min(pr.demand[i], static_cast<int>(std::floor((rest + kFitSlack) / pr.upper[i])));
        for (int c = most; c >= 0; --c) {
            current[i] = c;
            if (!self(self, i + 1, rest - c * pr.upper[i])) return false;
        }
        current[i] = 0;
        return true;
    };
    return search(search, 0, pr.stock);
}

struct Priced {
    Pattern pattern;
    double value = 0.0;  // of the pattern found
    double bound = 0.0;  // no pattern is worth more
};

// The pattern of greatest dual value among those that fit with the given
// widths: a bounded knapsack solved by CBC.
Priced price(const Problem& pr, const std::vector<double>& widths, const double* duals, int nodes,
             const StopFlag* stop, bool with_cuts = false) {
    const std::size_t n = widths.size();
    CoinPackedMatrix row(false, 0.0, 0.0);
    row.setDimensions(0, static_cast<int>(n));
    CoinPackedVector weights;
    for (std::size_t i = 0; i < n; ++i) weights.insert(static_cast<int>(i), widths[i]);
    row.appendRow(weights);
    std::vector<double> col_lb(n, 0.0), col_ub(n), obj(n);
    for (std::size_t i = 0; i < n; ++i) {
        col_ub[i] = duals[i] > 1e-12 ? std::min(pr.demand[i], static_cast<int>(std::floor((pr.stock + kFitSlack) / widths[i]))) : 0.0;
        obj[i] = -duals[i];
    }
    const double row_lb = -COIN_DBL_MAX, row_ub = pr.stock + kFitSlack;
    OsiClpSolverInterface knap;
    cbc::quiet(knap);
    knap.loadProblem(row, col_lb.data(), col_ub.data(), obj.data(), &row_lb, &row_ub);
    for (std::size_t i = 0; i < n; ++i) knap.setInteger(static_cast<int>(i));
    CbcModel model(knap);
    cbc::prepare(model, nodes, kSolverSeconds, stop);
    // Cover, Gomory and rounding cuts close a knapsack's bound in few nodes.
    CglGomory gomory;
    CglKnapsackCover cover;
    CglMixedIntegerRounding2 rounding;
    if (with_cuts) {
        model.addCutGenerator(&gomory, -1, "Gomory");
        model.addCutGenerator(&cover, -1, "KnapsackCover");
        model.addCutGenerator(&rounding, -1, "MixedIntegerRounding2");
    }
    model.branchAndBound();
    check_stop(stop);
    Priced out{Pattern(n, 0), 0.0, -model.getBestPossibleObjValue()};
    if (const double* x = model.bestSolution()) {
        for (std::size_t i = 0; i < n; ++i) out.pattern[i] = static_cast<int>(std::lround(x[i]));
        out.value = -model.getObjValue();
    }
    if (!model.isProvenOptimal()) out.bound = std::max(out.bound, out.value);
    else out.bound = out.value;
    return out;
}

// A pattern of high dual value found quickly: classes by dual value per
// millimetre, each as often as it fits within its demand. Only a pattern
// worth more than a board is of use; when this finds none, CBC prices.
Priced greedy_price(const Problem& pr, const double* duals) {
    const std::size_t n = pr.upper.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return duals[a] / pr.upper[a] > duals[b] / pr.upper[b]; });
    Priced out{Pattern(n, 0), 0.0, 0.0};
    double rest = pr.stock;
    for (std::size_t i : order) {
        if (duals[i] <= 1e-12) continue;
        const int fit = std::min(pr.demand[i], static_cast<int>(std::floor((rest + kFitSlack) / pr.upper[i])));
        out.pattern[i] = std::max(fit, 0);
        rest -= out.pattern[i] * pr.upper[i];
        out.value += out.pattern[i] * duals[i];
    }
    return out;
}

// The relaxation over the patterns: its duals per class and its boards per pattern.
struct Relaxation {
    std::vector<double> duals;
    std::vector<double> uses;
};

// Column generation: adds priced patterns until none lowers the relaxation,
// the cap is reached or its time is up. A pattern is priced greedily first,
// then by CBC with few nodes, then with more when those left the question
// open. Gives the final relaxation.
Relaxation generate_columns(const Problem& pr, std::vector<Pattern>& patterns, bool complete, const StopFlag* stop) {
    OsiClpSolverInterface lp;
    cbc::load_cover(patterns, pr.demand, lp);
    lp.initialSolve();
    std::size_t long_pricings = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPricingSeconds);
    for (std::size_t added = 0; !complete && added < kMaxColumns; ++added) {
        check_stop(stop);
        if (std::chrono::steady_clock::now() > deadline) break;
        Priced p = greedy_price(pr, lp.getRowPrice());
        if (p.value <= 1.0 + 1e-9) p = price(pr, pr.upper, lp.getRowPrice(), kPricingNodes, stop);
        if (p.value <= 1.0 + 1e-9 && p.bound > 1.0 + 1e-9 && long_pricings++ < kLongPricings) {
            p = price(pr, pr.upper, lp.getRowPrice(), kIntegerNodes, stop);
        }
        if (p.value <= 1.0 + 1e-9) break;
        patterns.push_back(p.pattern);
        lp.addCol(cbc::column_of(p.pattern), 0.0, COIN_DBL_MAX, 1.0);
        lp.resolve();
    }
    const double* y = lp.getRowPrice();
    const double* x = lp.getColSolution();
    return {std::vector<double>(y, y + pr.demand.size()), std::vector<double>(x, x + patterns.size())};
}

// Farley's bound on the boards of the true lengths: the duals' value over
// the most any pattern of the shortest widths is worth at those duals (the
// knapsack's bound; solved with cuts and many nodes when exact, so that over
// every pattern the bound is the relaxation's own value).
double dual_bound(const Problem& pr, const std::vector<double>& duals, bool exact, const StopFlag* stop) {
    double value = 0.0;
    for (std::size_t i = 0; i < duals.size(); ++i) value += std::max(0.0, duals[i]) * pr.demand[i];
    std::vector<double> clipped(duals.size());
    for (std::size_t i = 0; i < duals.size(); ++i) clipped[i] = std::max(0.0, duals[i]);
    const Priced best = exact ? price(pr, pr.lower, clipped.data(), kBoundNodes, stop, true)
                              : price(pr, pr.lower, clipped.data(), kIntegerNodes, stop);
    return value / std::max(1.0, best.bound);
}

// First fit decreasing over the true lengths: each piece, longest first, on
// the first board it fits. Gives the boards as piece indices.
std::vector<std::vector<std::size_t>> first_fit(const std::vector<CutPiece>& pieces, double stock, double kerf) {
    std::vector<std::size_t> order(pieces.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return pieces[a].length_mm > pieces[b].length_mm; });
    std::vector<std::vector<std::size_t>> boards;
    std::vector<double> rest;
    for (std::size_t i : order) {
        const double w = pieces[i].length_mm + kerf;
        for (std::size_t c = 0; c < pieces[i].count; ++c) {
            std::size_t b = 0;
            while (b < rest.size() && w > rest[b] + kFitSlack) ++b;
            if (b == rest.size()) boards.emplace_back(), rest.push_back(stock);
            boards[b].push_back(i);
            rest[b] -= w;
        }
    }
    return boards;
}

// The first-fit boards as patterns and the start that cuts each once, or no
// start when one of them does not fit with the classes' upper widths.
std::vector<double> first_fit_start(const Problem& pr, const std::vector<std::vector<std::size_t>>& boards,
                                    std::vector<Pattern>& patterns) {
    std::vector<std::size_t> class_of;
    for (std::size_t c = 0; c < pr.members.size(); ++c) {
        for (std::size_t i : pr.members[c]) {
            if (class_of.size() <= i) class_of.resize(i + 1);
            class_of[i] = c;
        }
    }
    std::vector<double> start(patterns.size(), 0.0);
    for (const auto& board : boards) {
        Pattern p(pr.upper.size(), 0);
        double used = 0.0;
        for (std::size_t i : board) ++p[class_of[i]], used += pr.upper[class_of[i]];
        if (used > pr.stock + kFitSlack) return {};
        const auto same = std::find(patterns.begin(), patterns.end(), p);
        if (same == patterns.end()) patterns.push_back(p), start.push_back(1.0);
        else start[static_cast<std::size_t>(same - patterns.begin())] += 1.0;
    }
    return start;
}

// The boards of a solution, each class's pieces handed out longest first,
// without the pieces cut beyond the demand.
std::vector<std::vector<std::size_t>> boards_of(const Problem& pr, const std::vector<CutPiece>& pieces,
                                                const std::vector<Pattern>& patterns, const std::vector<int>& uses) {
    std::vector<std::vector<std::size_t>> queue(pr.members.size());
    for (std::size_t c = 0; c < pr.members.size(); ++c) {
        for (std::size_t i : pr.members[c]) queue[c].insert(queue[c].end(), pieces[i].count, i);
    }
    std::vector<std::size_t> next(pr.members.size(), 0);
    std::vector<std::vector<std::size_t>> boards;
    for (std::size_t j = 0; j < patterns.size(); ++j) {
        for (int k = 0; k < uses[j]; ++k) {
            std::vector<std::size_t> board;
            for (std::size_t c = 0; c < patterns[j].size(); ++c) {
                for (int m = 0; m < patterns[j][c] && next[c] < queue[c].size(); ++m) board.push_back(queue[c][next[c]++]);
            }
            if (!board.empty()) boards.push_back(std::move(board));
        }
    }
    return boards;
}

// The boards with their leftovers, each board's pieces longest first, the
// boards fullest first.
std::vector<Board> finish_boards(const std::vector<CutPiece>& pieces, double stock, double kerf,
                                 std::vector<std::vector<std::size_t>> boards) {
    std::vector<Board> out;
    for (auto& b : boards) {
        std::stable_sort(b.begin(), b.end(), [&](std::size_t x, std::size_t y) {
            return pieces[x].length_mm > pieces[y].length_mm || (pieces[x].length_mm == pieces[y].length_mm && x < y);
        });
        Board board{b, stock};
        for (std::size_t i : b) board.leftover_mm -= pieces[i].length_mm + kerf;
        out.push_back(std::move(board));
    }
    std::stable_sort(out.begin(), out.end(), [](const Board& a, const Board& b) { return a.leftover_mm < b.leftover_mm; });
    return out;
}

void check_input(const std::vector<CutPiece>& pieces, double stock_mm, double kerf_mm, double trim_mm) {
    if (!std::isfinite(stock_mm) || stock_mm <= 0.0) throw std::invalid_argument("dužina daske mora biti pozitivna");
    if (!std::isfinite(kerf_mm) || kerf_mm < 0.0) throw std::invalid_argument("rez mora biti 0 ili više");
    if (!std::isfinite(trim_mm) || trim_mm < 0.0 || 2.0 * trim_mm >= stock_mm) {
        throw std::invalid_argument("obrez mora biti 0 ili više i kraći od pola daske");
    }
    for (const CutPiece& p : pieces) {
        if (!std::isfinite(p.length_mm) || p.length_mm <= 0.0 || p.count == 0) {
            throw std::invalid_argument("komad " + p.name + " nema pozitivnu dužinu i broj");
        }
    }
}

struct Solved {
    std::vector<std::vector<std::size_t>> boards;
    std::size_t lower_bound = 0;
    bool proven = false;
};

// The relaxation's boards rounded down, then the pieces they leave first-fitted.
std::vector<std::vector<std::size_t>> rounded_boards(const Problem& pr, const std::vector<CutPiece>& pieces, double kerf,
                                                     const std::vector<Pattern>& patterns,
                                                     const std::vector<double>& uses) {
    std::vector<int> down(patterns.size(), 0);
    for (std::size_t j = 0; j < uses.size() && j < down.size(); ++j) {
        down[j] = static_cast<int>(std::floor(uses[j] + 1e-9));
    }
    std::vector<std::vector<std::size_t>> boards = boards_of(pr, pieces, patterns, down);
    std::vector<std::size_t> cut(pieces.size(), 0);
    for (const auto& b : boards) {
        for (std::size_t i : b) ++cut[i];
    }
    std::vector<CutPiece> rest;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (cut[i] >= pieces[i].count) continue;
        rest.push_back({pieces[i].name, pieces[i].length_mm, pieces[i].count - cut[i]});
        index.push_back(i);
    }
    for (const auto& b : first_fit(rest, pr.stock, kerf)) {
        std::vector<std::size_t> board;
        for (std::size_t k : b) board.push_back(index[k]);
        boards.push_back(std::move(board));
    }
    return boards;
}

// Whether a count is within kCloseEnough of the lower bound.
bool close_enough(std::size_t boards, std::size_t lower_bound) {
    return static_cast<double>(boards) - static_cast<double>(lower_bound) <=
           kCloseEnough * static_cast<double>(lower_bound);
}

// The integer programme over the classes: patterns enumerated when they are
// few, else generated; the better of the rounded relaxation and the
// first-fit packing as its start, kept as it is when already close enough
// to the bound; the bound from the relaxation's duals priced with the
// shortest widths.
Solved solve_classes(const std::vector<CutPiece>& pieces, double stock, double kerf,
                     const std::vector<std::vector<std::size_t>>& ffd, std::size_t volume_bound, const StopFlag* stop) {
    const Problem pr = classes_of(pieces, stock, kerf);
    std::vector<Pattern> patterns;
    const bool complete = enumerate_patterns(pr, patterns);
    if (!complete) {
        patterns.clear();
        for (std::size_t i = 0; i < pr.upper.size(); ++i) {
            Pattern p(pr.upper.size(), 0);
            p[i] = std::min(pr.demand[i], static_cast<int>(std::floor((pr.stock + kFitSlack) / pr.upper[i])));
            patterns.push_back(p);
        }
    }
    const Relaxation relaxed = generate_columns(pr, patterns, complete, stop);
    Solved s;
    // Over every maximal pattern the relaxation is exact, so its bound is worth
    // pricing to the end; over generated patterns it is looser anyway.
    s.lower_bound = std::max(volume_bound, ceil_bound(dual_bound(pr, relaxed.duals, complete, stop)));
    std::vector<std::vector<std::size_t>> rounded = rounded_boards(pr, pieces, kerf, patterns, relaxed.uses);
    s.boards = rounded.size() < ffd.size() ? std::move(rounded) : ffd;
    if (!close_enough(s.boards.size(), s.lower_bound)) {
        const std::vector<double> start = first_fit_start(pr, s.boards, patterns);
        // Boards are whole: a plan one below the best found is the next to
        // look for, and one within kCloseEnough of the bound ends the search.
        const Cover is = cover_demand(patterns, pr.demand, start,
                                                std::floor(kCloseEnough * static_cast<double>(s.lower_bound)),
                                                kIntegerNodes, kSolverSeconds, stop);
        if (!is.uses.empty()) {
            std::vector<std::vector<std::size_t>> solved = boards_of(pr, pieces, patterns, is.uses);
            // Over every maximal pattern of exact classes, CBC's proof is a proof for the true lengths.
            if (complete && is.proven && pr.upper == pr.lower) s.lower_bound = std::max(s.lower_bound, solved.size());
            if (solved.size() <= s.boards.size()) s.boards = std::move(solved);
        }
    }
    s.proven = s.boards.size() <= s.lower_bound;
    return s;
}

}  // namespace

StockPlan plan_stock(const std::vector<CutPiece>& pieces, double stock_mm, double kerf_mm, double trim_mm,
                     const StopFlag* stop) {
    check_input(pieces, stock_mm, kerf_mm, trim_mm);
    StockPlan plan;
    plan.stock_mm = stock_mm;
    plan.kerf_mm = kerf_mm;
    plan.trim_mm = trim_mm;
    // Every piece takes its cut and one kerf; the kerf after a board's last
    // piece falls within the offcut or the trim, so a board holds one more.
    const double capacity = stock_mm - 2.0 * trim_mm + kerf_mm;
    double cut_total = 0.0, volume = 0.0;
    plan.usable = true;
    for (const CutPiece& p : pieces) {
        cut_total += p.length_mm * static_cast<double>(p.count);
        volume += (p.length_mm + kerf_mm) * static_cast<double>(p.count);
        if (p.length_mm + kerf_mm > capacity + kFitSlack) plan.usable = false;
    }
    if (!plan.usable || pieces.empty()) {
        plan.optimal = plan.usable;
        return plan;
    }
    std::vector<std::vector<std::size_t>> boards = first_fit(pieces, capacity, kerf_mm);
    plan.lower_bound = ceil_bound(volume / capacity);
    plan.optimal = boards.size() <= plan.lower_bound;
    if (!plan.optimal) {
        Solved s = solve_classes(pieces, capacity, kerf_mm, boards, plan.lower_bound, stop);
        plan.lower_bound = std::max(plan.lower_bound, s.lower_bound);
        if (s.boards.size() <= boards.size()) boards = std::move(s.boards);
        plan.optimal = s.proven || boards.size() <= plan.lower_bound;
    }
    plan.board_list = finish_boards(pieces, capacity, kerf_mm, std::move(boards));
    plan.boards = plan.board_list.size();
    const double n = static_cast<double>(plan.boards);
    plan.gap = plan.optimal ? 0.0 : (n - static_cast<double>(plan.lower_bound)) / n;
    plan.waste_percent = 100.0 * (n * stock_mm - cut_total) / (n * stock_mm);
    return plan;
}

}  // namespace sarvel
