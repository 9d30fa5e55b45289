#pragma once
// The equilibrium path of a frame or truss under a load growing with one
// factor, geometrically nonlinear (co-rotational elements): Crisfield's
// cylindrical arc length, Newton iterations on the sparse LDLᵀ factorisation
// of the tangent, and the first loss of stability located where a negative
// pivot first appears in that factorisation. Units as the model's.

#include <cstddef>
#include <limits>
#include <vector>

#include "common/point3.h"
#include "common/stop.h"
#include "structure/frame_solver.h"

namespace sarvel {

struct PathOptions {
    int divisions = 4;                   // beam elements per member (a truss is never divided)
    std::vector<Point3> inner_offsets;   // initial offsets of the inner points, member by member
                                         // (divisions − 1 each); empty: straight members
    double first_factor = 0.1;           // load factor of the first increment
    double largest_arc = 3.0;            // the arc length grows to at most this times the first
    double max_factor = std::numeric_limits<double>::infinity();  // the path ends past it
    int max_increments = 200;
    int increments_after_limit = 0;      // increments past the first limit before the path ends
    int desired_iterations = 5;          // the arc length grows or shrinks towards this
    int max_iterations = 12;
    double tolerance = 1e-9;             // residual norm over load norm
    double locate_tolerance = 1e-4;      // the limit's arc length, relative to its increment
    bool keep_translations = false;      // keep every node's translation at every point
};

// One converged point of the path.
struct PathPoint {
    double factor = 0.0;
    double displacement = 0.0;           // the largest node translation
    std::size_t node = 0;                // where it is
    int negative_pivots = 0;
    std::vector<Point3> translation;     // per node (kept on request, and at the limit)
};

struct PathResult {
    std::vector<PathPoint> points;       // from the unloaded state, the limit among them
    bool limit_found = false;
    double limit = std::numeric_limits<double>::infinity();  // the first limit's load factor
    PathPoint at_limit;                  // its translations kept
    int increments = 0;                  // converged increments, the limit's location included
    int factorisations = 0;
};

// Takes the model (its nodes the initial geometry, stress-free), a force per
// node and the options; gives the path from the unloaded state. It ends at
// the increments asked for past the first limit, past max_factor, after
// max_increments, or when the arc length has been halved ten times in a row
// without convergence. Throws MechanismError when the unloaded structure is
// not held (a pivot not above 1e-12 of its diagonal), std::invalid_argument
// as the layout, RunStopped when stop is set (read at every iteration).
// Complexity: per iteration one sparse factorisation.
PathResult trace_path(const FrameModel& model, const std::vector<Point3>& load, const PathOptions& options,
                      const StopFlag* stop = nullptr);

// Takes the model, a force per node, ascending load factors and the number of
// beam elements per member; gives each node's translation at each factor,
// load-controlled (Newton from the previous factor, the step halved where it
// does not converge). Throws std::runtime_error when a factor cannot be
// reached (beyond a limit), and as trace_path.
std::vector<std::vector<Point3>> solve_at_factors(const FrameModel& model, const std::vector<Point3>& load,
                                                  const std::vector<double>& factors, int divisions,
                                                  const StopFlag* stop = nullptr);

}  // namespace sarvel
