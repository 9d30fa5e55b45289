/*
 * Follows the equilibrium states of a frame under a load scaled by a factor. trace_path steps by
 * arc length, so the factor may rise or fall, and narrows down the first unstable point;
 * solve_at_factors raises the factor itself and gives the shape at each one asked for. Both
 * correct by Newton iterations and read stability from the signs of the LDLT pivots. The one
 * factorisation in Solver is shared: arc_step expects it to belong to its starting state, so it is
 * rebuilt after a failed step or a bisection.
 */
#include "structure/arc_length.h"

#include <Eigen/SparseCholesky>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "structure/corotational_frame.h"

namespace sarvel {
namespace {

using SpMat = Eigen::SparseMatrix<double>;
using Ldlt = Eigen::SimplicialLDLT<SpMat>;

// The solver's working set: the model, its layout, the load vector and one
// factorisation whose pattern is analysed once.
struct Solver {
    const FrameModel& model;
    corotational::Layout layout;
    Eigen::VectorXd load;
    Ldlt ldlt;
    bool analysed = false;
    int factorisations = 0;
    const StopFlag* stop = nullptr;
};

// Factorises the tangent; gives the number of negative pivots.
int factorise(Solver& s, const SpMat& k) {
    check_stop(s.stop);
    // The symbolic analysis is reused for later tangents, which holds only while they keep the
    // same sparsity pattern.
    if (!s.analysed) {
        s.ldlt.analyzePattern(k);
        s.analysed = true;
    }
    s.ldlt.factorize(k);
    ++s.factorisations;
    // By Sylvester's law of inertia the negative pivots number the tangent's negative eigenvalues,
    // so a count above zero marks an unstable state.
    const Eigen::VectorXd& d = s.ldlt.vectorD();
    return static_cast<int>((d.array() < 0.0).count());
}

// A converged state with its tangent factorised in s.ldlt.
struct Converged {
    corotational::State state;
    Eigen::VectorXd step;   // the increment that reached it (free degrees)
    int iterations = 0;
    int negative = 0;
};

// Newton has converged when the residual is below the tolerance of the load
// (at least of the unit load), or when it has stopped falling within a
// thousand times that: round-off of the internal forces.
bool converged(const Solver& s, double factor, double residual, double previous, double tolerance) {
    // With a load norm of 200, factor 0.5 and tolerance 1e-8, scale is 200 * 1 * 1e-8 = 2e-6. On
    // the first iteration previous is infinite, so only the strict test can pass.
    const double scale = s.load.norm() * std::max(1.0, std::abs(factor)) * tolerance;
    return residual <= scale || (residual <= 1e3 * scale && residual > 0.25 * previous);
}

// One arc-length increment of radius dl from the state `from`, whose tangent
// is factorised in s.ldlt; the predictor goes the way of `direction`. Gives
// the converged state (its tangent factorised), or nothing.
std::optional<Converged> arc_step(Solver& s, const corotational::State& from, double dl, const Eigen::VectorXd& direction,
                                  int max_iterations, double tolerance) {
    Eigen::VectorXd dt = s.ldlt.solve(s.load);
    // Past a limit point the solution for the load turns against the last step; the negative sign
    // then lowers the factor, so the path goes on instead of doubling back.
    const double sign = dt.dot(direction) < 0.0 ? -1.0 : 1.0;
    double dlambda = sign * dl / dt.norm();
    Eigen::VectorXd du = dlambda * dt;
    Converged c{from, du, 0, 0};
    corotational::apply_increment(s.layout, c.state, du);
    c.state.factor += dlambda;
    Eigen::VectorXd f;
    SpMat k;
    double previous = std::numeric_limits<double>::infinity();
    for (int it = 1; it <= max_iterations; ++it) {
        corotational::internal_forces(s.model, s.layout, c.state, f, &k);
        const Eigen::VectorXd r = c.state.factor * s.load - f;
        if (!r.allFinite()) return std::nullopt;
        // Factorised before the convergence test, so on success s.ldlt belongs to the returned
        // state and the pivots are counted there.
        c.negative = factorise(s, k);
        if (s.ldlt.info() != Eigen::Success) return std::nullopt;
        const double rn = r.norm();
        if (converged(s, c.state.factor, rn, previous, tolerance)) {
            c.iterations = it;
            c.step = du;
            return c;
        }
        previous = rn;
        const Eigen::VectorXd dr = s.ldlt.solve(r);
        dt = s.ldlt.solve(s.load);
        const Eigen::VectorXd base = du + dr;
        // The corrected increment base + x * dt must again have length dl, which gives a1 x^2 + a2
        // x + a3 = 0 for the factor's change x.
        const double a1 = dt.dot(dt), a2 = 2.0 * dt.dot(base), a3 = base.dot(base) - dl * dl;
        const double disc = a2 * a2 - 4.0 * a1 * a3;
        // The negated tests also reject NaN. Without a real root no correction along dt reaches
        // the radius dl, and trace_path retries with a shorter arc.
        if (!(disc >= 0.0) || !(a1 > 0.0)) return std::nullopt;
        const double root = std::sqrt(disc);
        const double l1 = (-a2 + root) / (2.0 * a1), l2 = (-a2 - root) / (2.0 * a1);
        // Of the two roots, the one whose increment lies more along the increment so far is kept;
        // the other tends to lead back.
        const double keep1 = (base + l1 * dt).dot(du), keep2 = (base + l2 * dt).dot(du);
        const double dl_it = keep1 >= keep2 ? l1 : l2;
        const Eigen::VectorXd delta = dr + dl_it * dt;
        du += delta;
        c.state.factor += dl_it;
        corotational::apply_increment(s.layout, c.state, delta);
    }
    return std::nullopt;
}

std::vector<Point3> node_translations(const corotational::Layout& l, const corotational::State& st) {
    std::vector<Point3> out;
    for (const int b : l.node_base) out.push_back({st.u(b), st.u(b + 1), st.u(b + 2)});
    return out;
}

PathPoint point_of(const corotational::Layout& l, const corotational::State& st, int negative, bool keep) {
    PathPoint p;
    p.factor = st.factor;
    p.negative_pivots = negative;
    std::vector<Point3> t = node_translations(l, st);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double v = norm(t[i]);
        if (v > p.displacement) {
            p.displacement = v;
            p.node = i;
        }
    }
    if (keep) p.translation = std::move(t);
    return p;
}

// Factorises the tangent at a state; gives its negative pivots.
int factorise_at(Solver& s, const corotational::State& st) {
    Eigen::VectorXd f;
    SpMat k;
    corotational::internal_forces(s.model, s.layout, st, f, &k);
    return factorise(s, k);
}

// Bisects the arc length between a stable state and the increment `dl` from
// it that reached an unstable one, to the first unstable point; gives the
// states on both sides at the end.
std::pair<Converged, Converged> locate(Solver& s, const corotational::State& stable, const Converged& unstable, double dl,
                                       const PathOptions& o, int& increments) {
    double lo = 0.0, hi = dl;
    Converged low{stable, Eigen::VectorXd::Zero(unstable.step.size()), 0, 0};
    Converged high = unstable;
    // The bracket halves each time: with a tolerance of 0.01 it ends after 7 steps, at 1/128 of
    // dl. A failed step ends it earlier, with a wider bracket.
    for (int n = 0; n < 60 && hi - lo > o.locate_tolerance * dl; ++n) {
        const double mid = 0.5 * (lo + hi);
        factorise_at(s, stable);
        const std::optional<Converged> c = arc_step(s, stable, mid, unstable.step, o.max_iterations, o.tolerance);
        if (!c) break;
        ++increments;
        if (c->negative > 0) {
            hi = mid;
            high = *c;
        } else {
            lo = mid;
            low = *c;
        }
    }
    return {low, high};
}

// Throws when the unloaded tangent shows a mechanism. On return s.ldlt holds that tangent's
// factorisation, which trace_path solves with next.
void check_unloaded(Solver& s, const corotational::State& st) {
    Eigen::VectorXd f;
    SpMat k;
    corotational::internal_forces(s.model, s.layout, st, f, &k);
    if (k.rows() == 0) throw MechanismError("nema slobodnih pomeranja", {});
    factorise(s, k);
    const Eigen::VectorXd diag = k.diagonal();
    const Eigen::VectorXd& d = s.ldlt.vectorD();
    const auto& pinv = s.ldlt.permutationPinv().indices();
    for (Eigen::Index p = 0; p < d.size(); ++p) {
        // The factorisation reorders the unknowns, so pinv leads from pivot p back to its own
        // diagonal entry. For an entry of 1e6 the pivot must exceed 1e-6; the negated test also
        // catches NaN.
        if (!(d(p) > 1e-12 * diag(pinv(p)))) throw MechanismError("oslonci ne drže konstrukciju (mehanizam)", {});
    }
}

}  // namespace

PathResult trace_path(const FrameModel& model, const std::vector<Point3>& load, const PathOptions& o,
                      const StopFlag* stop) {
    Solver s{model, corotational::make_layout(model, o.divisions, o.inner_offsets), {}, {}, false, 0, stop};
    s.load = corotational::load_vector(s.layout, load);
    corotational::State state = corotational::initial_state(s.layout);
    check_unloaded(s, state);
    PathResult out;
    out.points.push_back(point_of(s.layout, state, 0, o.keep_translations));
    const Eigen::VectorXd first = s.ldlt.solve(s.load);
    // Makes the first predictor change the factor by first_factor: with a norm of 0.02 and
    // first_factor 0.1 the arc is 0.002, and 0.002 / 0.02 = 0.1.
    const double first_dl = std::abs(o.first_factor) * first.norm();
    double dl = first_dl;
    Eigen::VectorXd direction = first;
    int failures = 0, after = 0;
    // A success resets failures, so ten in a row end the trace, which then returns the points it
    // has.
    while (out.increments < o.max_increments && failures < 10) {
        const std::optional<Converged> c = arc_step(s, state, dl, direction, o.max_iterations, o.tolerance);
        if (!c) {
            ++failures;
            dl *= 0.5;
            factorise_at(s, state);
            continue;
        }
        failures = 0;
        ++out.increments;
        Converged next = *c;
        if (!out.limit_found && next.negative > 0) {
            auto [low, high] = locate(s, state, next, dl, o, out.increments);
            out.limit_found = true;
            // The limit is the middle of the bracket, while the shape at the limit is that of its
            // unstable side.
            out.limit = 0.5 * (low.state.factor + high.state.factor);
            out.at_limit = point_of(s.layout, high.state, high.negative, true);
            out.at_limit.factor = out.limit;
            out.points.push_back(point_of(s.layout, high.state, high.negative, o.keep_translations));
            // locate left s.ldlt at another state, and the next increment starts from next.state.
            factorise_at(s, next.state);
        } else if (out.limit_found) {
            ++after;
        }
        out.points.push_back(point_of(s.layout, next.state, next.negative, o.keep_translations));
        direction = next.step;
        state = std::move(next.state);
        if ((out.limit_found && after >= o.increments_after_limit) || state.factor > o.max_factor) break;
        // With 4 desired iterations, a step that took 16 gives sqrt(4 / 16) = 0.5 and halves the
        // arc; one that took 1 doubles it, up to the cap.
        const double grow = std::sqrt(static_cast<double>(o.desired_iterations) / std::max(1, next.iterations));
        dl = std::min(dl * std::clamp(grow, 0.5, 2.0), o.largest_arc * first_dl);
    }
    out.factorisations = s.factorisations;
    return out;
}

// Newton runs at a fixed factor, and each target starts from the state the previous one reached. A
// target that cannot be reached over stable tangents ends in runtime_error.
std::vector<std::vector<Point3>> solve_at_factors(const FrameModel& model, const std::vector<Point3>& load,
                                                  const std::vector<double>& factors, int divisions,
                                                  const StopFlag* stop) {
    Solver s{model, corotational::make_layout(model, divisions, {}), {}, {}, false, 0, stop};
    s.load = corotational::load_vector(s.layout, load);
    corotational::State state = corotational::initial_state(s.layout);
    check_unloaded(s, state);
    std::vector<std::vector<Point3>> out;
    for (const double target : factors) {
        double step = target - state.factor;
        int halvings = 0;
        while (true) {
            // Works on a copy, so a failed trial leaves state as the start for a shorter step. If
            // 0 to 1 fails, step becomes 0.5, and from 0.5 the next trial is at 1.
            corotational::State trial = state;
            trial.factor = std::min(target, state.factor + step);
            bool done = false;
            double previous = std::numeric_limits<double>::infinity();
            for (int it = 0; it < 30 && !done; ++it) {
                Eigen::VectorXd f;
                SpMat k;
                corotational::internal_forces(s.model, s.layout, trial, f, &k);
                const Eigen::VectorXd r = trial.factor * s.load - f;
                if (!r.allFinite()) break;
                done = converged(s, trial.factor, r.norm(), previous, 1e-10);
                previous = r.norm();
                if (done) break;
                // A negative pivot means the trial has left the stable range, so it is dropped
                // rather than corrected towards some other shape.
                if (factorise(s, k) > 0 || s.ldlt.info() != Eigen::Success) break;
                corotational::apply_increment(s.layout, trial, s.ldlt.solve(r));
            }
            if (done) {
                state = std::move(trial);
                if (state.factor >= target) break;
                continue;
            }
            // Counted over the whole target: reaching a part step does not reset it, nor does step
            // grow again.
            if (++halvings > 20) throw std::runtime_error("opterećenje iznad granice stabilnosti");
            step *= 0.5;
        }
        out.push_back(node_translations(s.layout, state));
    }
    return out;
}

}  // namespace sarvel
