#include "surface/vertex_merging.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/uniform_grid.h"

namespace sarvel {

std::vector<MergedEdge> distinct_edges(const std::vector<MergedEdge>& edges) {
    std::vector<MergedEdge> distinct;
    distinct.reserve(edges.size());
    for (const MergedEdge& e : edges) distinct.push_back({std::min(e[0], e[1]), std::max(e[0], e[1])});
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    return distinct;
}

ObjWireframe parse_obj_obj2stl(const std::string& filename, const StopFlag* stop) {
    return read_obj_file(filename, VertexFields::exactly_three, LineRecords::whole_polyline, stop);
}

namespace {

constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

// The smallest double s with sqrt(s) >= tol, for a tol that passes
// grid_tolerance. As the square root is correctly rounded and so monotone,
// sqrt(s) < tol holds exactly when s < the limit: a squared distance compared
// with the limit gives the same answer as the distance compared with tol.
double squared_limit(double tol) {
    double s = tol * tol;
    while (std::sqrt(s) >= tol) s = std::nextafter(s, 0.0);
    while (std::sqrt(s) < tol) s = std::nextafter(s, std::numeric_limits<double>::infinity());
    return s;
}

// The squared length (x*x + y*y) + z*z whose square root is norm(a).
double squared_norm(const Point3& a) { return (a.x * a.x + a.y * a.y) + a.z * a.z; }

}  // namespace

DeduplicatedVertices deduplicate_vertices_obj2stl_exhaustive(const std::vector<Point3>& vertices, double tol) {
    DeduplicatedVertices result;
    result.idx_map.reserve(vertices.size());
    for (const Point3& v : vertices) {
        std::size_t j = 0;
        while (j < result.verts.size() && !(norm(v - result.verts[j]) < tol)) ++j;
        if (j == result.verts.size()) result.verts.push_back(v);
        result.idx_map.push_back(j);
    }
    return result;
}

namespace {

// A merged vertex and its merged index, as a bucket holds them.
struct Member {
    Point3 p;
    std::size_t j;
};

// The state of the grid search for the first fit.
//
// The grid holds the merged vertices in cells a few times tol wide, each
// cell's in ascending order in a bucket of its own. Raw vertex i walks the
// buckets of the cells within reach (tol plus rounding slack), its own cell
// first, as the earliest vertex within reach usually lies there; the first
// vertex within reach in a bucket is that cell's earliest, and the smallest
// over all cells is the first fit. A query that follows a close one with the
// same buckets often settles with a single comparison (see
// previous_answer_holds).
//
// Exactness: when the computed distance norm(v - m) is below tol, every
// computed coordinate difference is below tol * (1 + 1e-15) (the square of tol
// is a normal number, so nothing underflows on the way), and so the real
// difference is too. The slack covers that and the rounding of v +- slack,
// and the monotone cell function then places m inside the queried range.
struct MergeGrid {
    double tol = 0.0;
    double limit = 0.0;  // squared_limit(tol)
    Point3 origin{0.0, 0.0, 0.0};
    double inverse_size = 0.0;
    // A query reaches tol plus slack_base plus 1e-14 of its coordinate's
    // magnitude on each side.
    Point3 slack_base;
    CellTable table;  // slot.first: the cell's bucket
    std::vector<std::vector<Member>> buckets;
    // The buckets of the cells from near_lo to near_hi, as found when the
    // table held near_cells cells.
    std::vector<std::size_t> near;
    Cell near_lo{0, 0, 0}, near_hi{-1, -1, -1};
    std::size_t near_cells = 0;
    // What the previous query proved while the candidate buckets stay the
    // same: every merged vertex before previous_best in them lies at a true
    // distance of at least clearance from previous_v.
    bool have_previous = false;
    Point3 previous_v;
    std::size_t previous_best = 0;
    double clearance = 0.0;
};

// An empty grid for merging vertices with tol (which passes grid_tolerance),
// its origin at the first finite vertex.
MergeGrid make_merge_grid(const std::vector<Point3>& vertices, double tol) {
    MergeGrid grid;
    grid.tol = tol;
    grid.limit = squared_limit(tol);
    for (const Point3& p : vertices) {
        if (is_finite(p)) {
            grid.origin = p;
            break;
        }
    }
    // Wide enough that a query usually touches one or two cells per axis,
    // narrow enough that a bucket holds few vertices.
    grid.inverse_size = 1.0 / (tol * 4.001);
    const auto base = [tol](double o) { return tol * (1.0 + 1e-9) + 1e-14 * (std::fabs(o) + tol); };
    grid.slack_base = {base(grid.origin.x), base(grid.origin.y), base(grid.origin.z)};
    return grid;
}

// The first merged vertex within reach of v (squared distance below limit),
// found by comparing one by one; NONE when there is none.
std::size_t first_fit_one_by_one(const std::vector<Point3>& merged, const Point3& v, double limit) {
    for (std::size_t j = 0; j < merged.size(); ++j) {
        if (squared_norm(v - merged[j]) < limit) return j;
    }
    return NONE;
}

// Lists the buckets of the occupied cells from lo to hi in grid.near, the
// cell of v (which lies inside the range) first.
void find_near_buckets(MergeGrid& grid, const Point3& v, const Cell& lo, const Cell& hi) {
    grid.near.clear();
    Cell home;
    point_cell(v, grid.origin, grid.inverse_size, home);
    if (const CellTable::Slot* slot = find_cell(grid.table, home)) grid.near.push_back(slot->first);
    for_each_cell(lo, hi, [&](const Cell& c) {
        if (c == home) return;
        if (const CellTable::Slot* slot = find_cell(grid.table, c)) grid.near.push_back(slot->first);
    });
    grid.near_lo = lo;
    grid.near_hi = hi;
    grid.near_cells = grid.table.used;
}

// Copies of one lattice point follow each other. When v moved less from the
// previous query than the clearance exceeds tol, no merged vertex before the
// previous answer can be within reach (the triangle inequality, with margins
// far above the rounding of the distances), so the previous answer is the
// first fit if it is within reach. The only vertex added since is that answer
// itself (when the previous query created it). True when the previous answer
// holds for v; the clearance then shrinks by the move.
bool previous_answer_holds(MergeGrid& grid, const std::vector<Point3>& merged, const Point3& v) {
    const double moved = std::sqrt(squared_norm(v - grid.previous_v)) * (1.0 + 1e-12) + 1e-150;
    const double left = grid.clearance - moved;
    if (left >= grid.tol * (1.0 + 1e-12) && squared_norm(v - merged[grid.previous_best]) < grid.limit) {
        grid.clearance = left;
        return true;
    }
    return false;
}

// The earliest merged vertex within reach of v in the near buckets, or NONE.
// Every vertex compared and found out of reach lies at least the new
// clearance from v; that covers all before the answer in the buckets.
std::size_t walk_near_buckets(MergeGrid& grid, const Point3& v) {
    std::size_t best = NONE;
    // The smallest squared distance of a vertex found out of reach.
    double nearest_out = std::numeric_limits<double>::infinity();
    for (std::size_t bucket : grid.near) {
        // The bucket's earliest vertex within reach, if it is earlier than best.
        for (const Member& m : grid.buckets[bucket]) {
            if (m.j >= best) break;
            const double s = squared_norm(v - m.p);
            if (s < grid.limit) {
                best = m.j;
                break;
            }
            nearest_out = std::min(nearest_out, s);
        }
    }
    grid.clearance = std::sqrt(nearest_out) * (1.0 - 1e-12);
    return best;
}

// The first merged vertex within reach of v, or NONE. A non-finite vertex is
// never within reach of anything (its differences are infinite or not a
// number); its range does not fit.
std::size_t first_fit(MergeGrid& grid, const std::vector<Point3>& merged, const Point3& v) {
    const Point3 slack{grid.slack_base.x + 1e-14 * std::fabs(v.x), grid.slack_base.y + 1e-14 * std::fabs(v.y),
                       grid.slack_base.z + 1e-14 * std::fabs(v.z)};
    Cell lo, hi;
    if (!query_cells(v, slack, grid.origin, grid.inverse_size, lo, hi) || !spans_at_most(lo, hi, 3)) {
        // Far from the grid's origin the rounding slack spans many cells
        // (or v is not finite): compare with the merged vertices one by one.
        grid.have_previous = false;
        return first_fit_one_by_one(merged, v, grid.limit);
    }
    // Consecutive raw vertices mostly lie close together: the buckets of the
    // previous query serve again while the range and the set of occupied
    // cells are unchanged.
    const bool same_buckets = lo == grid.near_lo && hi == grid.near_hi && grid.table.used == grid.near_cells;
    if (!same_buckets) find_near_buckets(grid, v, lo, hi);
    std::size_t best = NONE;
    if (same_buckets && grid.have_previous && previous_answer_holds(grid, merged, v)) {
        best = grid.previous_best;
    } else {
        best = walk_near_buckets(grid, v);
    }
    grid.have_previous = true;
    grid.previous_v = v;
    return best;
}

// Puts the new merged vertex j at v into its cell's bucket. A vertex whose
// cell does not fit stays out of the grid: a vertex within reach of a query
// lies between the query's two range ends, so by monotonicity its cell would
// lie between theirs, and a query whose range does not fit compares with
// every merged vertex anyway.
void add_merged_vertex(MergeGrid& grid, const Point3& v, std::size_t j) {
    Cell c;
    if (point_cell(v, grid.origin, grid.inverse_size, c)) {
        const CellTable::Slot& slot = add_cell(grid.table, c, grid.buckets.size());
        if (slot.first == grid.buckets.size()) grid.buckets.emplace_back();
        grid.buckets[slot.first].push_back({v, j});
    }
}

}  // namespace

DeduplicatedVertices deduplicate_vertices_obj2stl(const std::vector<Point3>& vertices, double tol) {
    if (!grid_tolerance(tol)) return deduplicate_vertices_obj2stl_exhaustive(vertices, tol);
    MergeGrid grid = make_merge_grid(vertices, tol);
    DeduplicatedVertices result;
    result.idx_map.reserve(vertices.size());
    for (const Point3& v : vertices) {
        std::size_t best = first_fit(grid, result.verts, v);
        if (best == NONE) {
            best = result.verts.size();
            result.verts.push_back(v);
            add_merged_vertex(grid, v, best);
        }
        result.idx_map.push_back(best);
        grid.previous_best = best;
    }
    return result;
}

std::vector<MergedEdge> remap_edges_obj2stl(const std::vector<std::array<std::int64_t, 2>>& edges,
                                            const std::vector<std::size_t>& idx_map, const std::string& source) {
    std::vector<MergedEdge> result;
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const std::size_t a = idx_map[checked_vertex_position(edges[k][0], idx_map.size(), k, source)];
        const std::size_t b = idx_map[checked_vertex_position(edges[k][1], idx_map.size(), k, source)];
        if (a != b) result.push_back({a, b});
    }
    return result;
}

}  // namespace sarvel
