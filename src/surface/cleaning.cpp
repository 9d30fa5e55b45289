#include "surface/cleaning.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "common/uniform_grid.h"

namespace sarvel {

ObjWireframe parse_obj_obj2stl(const std::string& filename, const StopFlag* stop) {
    return read_obj_file(filename, VertexFields::exactly_three, LineRecords::whole_polyline, stop);
}

namespace {

constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

// True when the rounding bounds of the grid searches hold for tol: tol is
// positive and finite and its square is a finite normal number. Below that
// (zero, negative, not a number, subnormal squares) or above it the searches
// fall back to the exhaustive passes.
bool grid_tolerance(double tol) {
    const double tol2 = tol * tol;
    return tol > 0.0 && std::isfinite(tol2) && tol2 >= std::numeric_limits<double>::min();
}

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

bool segments_intersect(const Point3& p1, const Point3& p2, const Point3& q1, const Point3& q2, double tol) {
    const Point3 u = p2 - p1;
    const Point3 v = q2 - q1;
    const Point3 w0 = p1 - q1;
    const double a = dot(u, u);
    const double b = dot(u, v);
    const double c = dot(v, v);
    const double d = dot(u, w0);
    const double e = dot(v, w0);
    const double denom = a * c - b * b;
    if (std::fabs(denom) < 1e-15) return false;
    const double sc = (b * e - c * d) / denom;
    const double tc = (a * e - b * d) / denom;
    if (sc < 0.0 || sc > 1.0 || tc < 0.0 || tc > 1.0) return false;
    const Point3 closest_p = p1 + sc * u;
    const Point3 closest_q = q1 + tc * v;
    return norm(closest_p - closest_q) < tol;
}

double vertical_angle(const Point3& p1, const Point3& p2) {
    const Point3 v = p2 - p1;
    if (norm(v) == 0.0) return std::numbers::pi / 2;
    const double h = std::sqrt(v.x * v.x + v.y * v.y);
    if (h == 0.0) return std::numbers::pi / 2;
    return std::atan(std::fabs(v.z) / h);
}

namespace {

// Throws std::out_of_range when an edge names a vertex beyond vertices.
void check_edge_ends(const std::vector<MergedEdge>& edges, const std::vector<Point3>& vertices) {
    for (std::size_t k = 0; k < edges.size(); ++k) {
        for (std::size_t end : edges[k]) {
            if (end >= vertices.size()) {
                throw std::out_of_range("ivica " + std::to_string(k + 1) + " pominje vrh " + std::to_string(end + 1) +
                                        ", a ima " + std::to_string(vertices.size()) + " vrhova");
            }
        }
    }
}

// True when the ends of two edges are fewer than four distinct vertices: the
// edges share an end, repeat a pair, or one joins a vertex to itself. Such
// edges are never tested for a crossing.
bool shares_end(const MergedEdge& e, const MergedEdge& f) {
    return e[0] == e[1] || e[0] == f[0] || e[0] == f[1] || e[1] == f[0] || e[1] == f[1] || f[0] == f[1];
}

// One comparison of the greedy pass: edge i, still marked, against the later
// edge j. Unmarked edges and edges sharing an end with i are skipped; of two
// crossing edges the steeper one is unmarked (j on equal angles). Returns true
// when edge i lost, so that it stops comparing.
bool edge_i_loses(const std::vector<MergedEdge>& edges, const std::vector<Point3>& vertices,
                  std::vector<char>& keep, std::size_t i, std::size_t j, double tol) {
    if (!keep[j] || shares_end(edges[i], edges[j])) return false;
    const auto [a1, a2] = edges[i];
    const auto [b1, b2] = edges[j];
    const Point3& p1 = vertices[a1];
    const Point3& p2 = vertices[a2];
    const Point3& q1 = vertices[b1];
    const Point3& q2 = vertices[b2];
    if (!segments_intersect(p1, p2, q1, q2, tol)) return false;
    const double angle_i = vertical_angle(p1, p2);
    const double angle_j = vertical_angle(q1, q2);
    if (angle_i <= angle_j) {
        keep[j] = false;
        return false;
    }
    keep[i] = false;
    return true;
}

std::vector<MergedEdge> kept_edges(const std::vector<MergedEdge>& edges, const std::vector<char>& keep) {
    std::vector<MergedEdge> result;
    for (std::size_t k = 0; k < edges.size(); ++k) {
        if (keep[k]) result.push_back(edges[k]);
    }
    return result;
}

// Axis-aligned box of an edge, widened on every side.
struct Box {
    Point3 lo, hi;
};

bool boxes_overlap(const Box& a, const Box& b) {
    return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y && a.lo.z <= b.hi.z &&
           b.lo.z <= a.hi.z;
}

// The box of segment p-q widened by 1.5 * tol plus 1e-9 of the larger
// coordinate magnitude on each axis.
//
// Why no crossing is lost: segments_intersect can be true only when both
// closest points are finite, with sc and tc in [0, 1]; a computed closest
// point p1 + sc * u then lies within its segment's range on each axis up to a
// few units in the last place of the larger end coordinate, and the computed
// distance below tol bounds the real difference on each axis by
// tol * (1 + 1e-15) (the square of tol is normal). The two widenings together,
// 3 * tol and 1e-9 of both magnitudes, exceed that by far, rounding of the box
// corners included, so the boxes of two crossing edges always overlap.
Box widened_box(const Point3& p, const Point3& q, double tol) {
    const auto axis = [tol](double a, double b, double& lo, double& hi) {
        const double pad = 1.5 * tol + 1e-9 * std::max(std::fabs(a), std::fabs(b));
        lo = std::min(a, b) - pad;
        hi = std::max(a, b) + pad;
    };
    Box box;
    axis(p.x, q.x, box.lo.x, box.hi.x);
    axis(p.y, q.y, box.lo.y, box.hi.y);
    axis(p.z, q.z, box.lo.z, box.hi.z);
    return box;
}

// An edge's box spanning more grid cells than this is kept out of the grid,
// in a list that every query scans.
constexpr std::int64_t MAX_CELLS_PER_EDGE = 64;

// Number of cells from lo to hi, capped just above MAX_CELLS_PER_EDGE so that
// a product of three never overflows.
std::int64_t spanned_cells(std::int64_t lo, std::int64_t hi) {
    return hi - lo >= MAX_CELLS_PER_EDGE ? MAX_CELLS_PER_EDGE + 1 : hi - lo + 1;
}

}  // namespace

std::vector<MergedEdge> remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(
    const std::vector<MergedEdge>& edges, const std::vector<Point3>& vertices, double tol) {
    check_edge_ends(edges, vertices);
    const std::size_t n = edges.size();
    std::vector<char> keep(n, 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (!keep[i]) continue;
        for (std::size_t j = i + 1; j < n; ++j) {
            if (edge_i_loses(edges, vertices, keep, i, j, tol)) break;
        }
    }
    return kept_edges(edges, keep);
}

namespace {

// Vertex positions, edge positions and pair numbers fit 32 bits for every
// lattice that fits in memory; anything larger takes the plain pass.
constexpr std::uint32_t NO_PAIR = std::numeric_limits<std::uint32_t>::max();

// A group of edges with the same ordered pair of ends (see below).
struct Pair {
    Box box;
    std::uint32_t a = 0, b = 0;   // the ends
    std::uint32_t first = 0;      // members[first, end) are its edges, ascending
    std::uint32_t end = 0;
    std::uint32_t cursor = 0;     // members before it are earlier than i or removed
    std::uint32_t seen = 0;       // G + 1 once looked at for pair G
    bool collected = false;       // its candidates are in kept_candidates
    bool done = false;            // a member found no stop
};

// The pairs of the compared edges, numbered in the order of their last
// members, so that the pairs with a member after edge i form the tail of any
// ascending list.
struct PairTable {
    std::vector<Pair> pairs;
    std::vector<std::uint32_t> members;  // edge positions, pair after pair
    std::vector<std::uint32_t> pair_of;  // per edge: its pair, or NO_PAIR
};

// Edges that are never compared: one joining a vertex to itself shares its
// ends with every edge, and one with a non-finite end never crosses anything
// (segments_intersect is true only when both closest points, and with them
// all four ends, are finite). They stay marked, as in the exhaustive pass.
bool compared_edge(const MergedEdge& e, const std::vector<Point3>& vertices) {
    return e[0] != e[1] && is_finite(vertices[e[0]]) && is_finite(vertices[e[1]]);
}

// Groups the compared edges into pairs; no pairs when no edge is compared.
PairTable group_edge_pairs(const std::vector<MergedEdge>& edges, const std::vector<Point3>& vertices, double tol) {
    const std::size_t n = edges.size();
    // The compared edges sorted by ends, then position: runs of one pair.
    std::vector<std::uint32_t> order;
    order.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        if (compared_edge(edges[k], vertices)) order.push_back(static_cast<std::uint32_t>(k));
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
        return edges[x] != edges[y] ? edges[x] < edges[y] : x < y;
    });
    PairTable table;
    if (order.empty()) return table;
    std::vector<std::uint32_t> run_last;  // the last member of each run, in run order
    std::vector<std::uint32_t> run_start;
    for (std::size_t r = 0; r < order.size(); ++r) {
        if (r == 0 || edges[order[r]] != edges[order[r - 1]]) run_start.push_back(static_cast<std::uint32_t>(r));
        if (r + 1 == order.size() || edges[order[r]] != edges[order[r + 1]]) run_last.push_back(order[r]);
    }
    const std::size_t pair_count = run_start.size();
    std::vector<std::uint32_t> runs(pair_count);
    for (std::size_t r = 0; r < pair_count; ++r) runs[r] = static_cast<std::uint32_t>(r);
    std::sort(runs.begin(), runs.end(), [&](std::uint32_t x, std::uint32_t y) { return run_last[x] < run_last[y]; });
    table.pair_of.assign(n, NO_PAIR);
    table.pairs.resize(pair_count);
    table.members.reserve(order.size());
    for (std::size_t g = 0; g < pair_count; ++g) {
        const std::uint32_t r = runs[g];
        const std::size_t from = run_start[r];
        const std::size_t to = r + 1 < pair_count ? run_start[r + 1] : order.size();
        Pair& pair = table.pairs[g];
        const MergedEdge& e = edges[order[from]];
        pair.a = static_cast<std::uint32_t>(e[0]);
        pair.b = static_cast<std::uint32_t>(e[1]);
        pair.box = widened_box(vertices[e[0]], vertices[e[1]], tol);
        pair.first = pair.cursor = static_cast<std::uint32_t>(table.members.size());
        for (std::size_t k = from; k < to; ++k) {
            table.members.push_back(order[k]);
            table.pair_of[order[k]] = static_cast<std::uint32_t>(g);
        }
        pair.end = static_cast<std::uint32_t>(table.members.size());
    }
    return table;
}

// The median of the pairs' largest box extents: with cells that wide a
// typical pair touches at most two cells per axis, and a cell holds a handful
// of pairs.
double median_box_extent(const std::vector<Pair>& pairs) {
    std::vector<double> extents(pairs.size());
    for (std::size_t g = 0; g < pairs.size(); ++g) {
        const Box& b = pairs[g].box;
        extents[g] = std::max({b.hi.x - b.lo.x, b.hi.y - b.lo.y, b.hi.z - b.lo.z});
    }
    const std::size_t middle = extents.size() / 2;
    std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(middle), extents.end());
    return extents[middle];
}

// The cells a pair's box covers.
struct CellRange {
    Cell lo, hi;
};

// The pairs in a uniform grid. The cell range of a pair whose box is too far
// out or too large for the grid is marked by lo.x > hi.x, and the pair is
// listed in large, which every query scans.
struct PairGrid {
    std::vector<CellRange> ranges;
    std::vector<std::uint32_t> large;
    CellLists cells;
};

PairGrid build_pair_grid(const std::vector<Pair>& pairs, const Point3& origin, double inverse_size) {
    PairGrid grid;
    grid.ranges.resize(pairs.size());
    std::size_t cell_entries = 0;
    for (std::size_t g = 0; g < pairs.size(); ++g) {
        const Box& b = pairs[g].box;
        CellRange& r = grid.ranges[g];
        const bool in_grid =
            point_cell(b.lo, origin, inverse_size, r.lo) && point_cell(b.hi, origin, inverse_size, r.hi);
        // Each span is at least 1, as hi >= lo and the cell function is monotone.
        const std::int64_t cells = in_grid ? spanned_cells(r.lo.x, r.hi.x) * spanned_cells(r.lo.y, r.hi.y) *
                                                 spanned_cells(r.lo.z, r.hi.z)
                                           : MAX_CELLS_PER_EDGE + 1;
        if (cells > MAX_CELLS_PER_EDGE) {
            r.lo.x = 1;
            r.hi.x = 0;
            grid.large.push_back(static_cast<std::uint32_t>(g));
        } else {
            cell_entries += static_cast<std::size_t>(cells);
        }
    }
    std::vector<std::pair<Cell, std::size_t>> entries;
    entries.reserve(cell_entries);
    for (std::size_t g = 0; g < pairs.size(); ++g) {
        for_each_cell(grid.ranges[g].lo, grid.ranges[g].hi, [&](const Cell& c) { entries.push_back({c, g}); });
    }
    grid.cells = build_cell_lists(entries);
    return grid;
}

// A candidate pair and what comparing with it gives, found when first needed.
enum class Outcome : std::uint8_t { unknown, apart, loses, wins };
struct Candidate {
    std::uint32_t h;
    Outcome outcome;
};

// The state of the greedy pass over the pairs.
struct CrossingPass {
    const std::vector<Point3>& vertices;
    double tol;
    PairTable& table;
    const PairGrid& grid;
    std::vector<char> keep;
    // The candidates of pairs with several members, kept for their later
    // members; a pair of one edge uses scratch.
    std::vector<std::vector<Candidate>> kept_candidates;
    std::vector<Candidate> scratch;
};

// The first kept member of pair h after edge i, or NO_PAIR.
std::uint32_t next_kept(CrossingPass& pass, Pair& h, std::size_t i) {
    const std::vector<std::uint32_t>& members = pass.table.members;
    while (h.cursor < h.end && (members[h.cursor] <= i || !pass.keep[members[h.cursor]])) ++h.cursor;
    return h.cursor < h.end ? members[h.cursor] : NO_PAIR;
}

// First use of pair g at edge i: collects the pairs with a member after edge
// i whose boxes overlap and that share no end with pair g.
void collect_candidates(CrossingPass& pass, std::uint32_t g, std::size_t i, std::vector<Candidate>& candidates) {
    std::vector<Pair>& pairs = pass.table.pairs;
    const std::vector<std::uint32_t>& members = pass.table.members;
    const Pair& pair = pairs[g];
    candidates.clear();
    const auto stamp = g + 1;
    const auto consider = [&](std::size_t h) {
        Pair& other = pairs[h];
        if (h == g || other.seen == stamp || members[other.end - 1] <= i) return;
        other.seen = stamp;
        if (!shares_end({pair.a, pair.b}, {other.a, other.b}) && boxes_overlap(pair.box, other.box)) {
            candidates.push_back({static_cast<std::uint32_t>(h), Outcome::unknown});
        }
    };
    const CellRange& r = pass.grid.ranges[g];
    if (r.lo.x > r.hi.x) {
        // A box outside the grid: every pair is a candidate.
        for (std::size_t h = 0; h < pairs.size(); ++h) consider(h);
        return;
    }
    // Pairs numbered before the first pair with a member after i end before
    // i: the tail of any ascending list holds the rest.
    const auto ends_by_i = [&](std::size_t h) { return members[pairs[h].end - 1] <= i; };
    const CellLists& cells = pass.grid.cells;
    for_each_cell(r.lo, r.hi, [&](const Cell& c) {
        // Pair g lies in this cell itself, so the cell is there.
        const CellTable::Slot& slot = *find_cell(cells.table, c);
        const auto first = cells.members.begin() + static_cast<std::ptrdiff_t>(slot.first);
        const auto last = cells.members.begin() + static_cast<std::ptrdiff_t>(slot.last);
        for (auto it = std::partition_point(first, last, ends_by_i); it != last; ++it) consider(*it);
    });
    for (std::uint32_t h : pass.grid.large) consider(h);
}

// The earliest kept later member of a winning pair, or NO_PAIR. Candidates
// with no kept member after i never get one again and are dropped; each
// candidate's outcome is found on its first comparison.
std::uint32_t earliest_winner(CrossingPass& pass, const Pair& pair, std::size_t i,
                              std::vector<Candidate>& candidates) {
    std::uint32_t stop = NO_PAIR;
    for (std::size_t c = 0; c < candidates.size();) {
        Candidate& candidate = candidates[c];
        Pair& other = pass.table.pairs[candidate.h];
        const std::uint32_t j = next_kept(pass, other, i);
        if (j == NO_PAIR || candidate.outcome == Outcome::apart) {
            candidate = candidates.back();
            candidates.pop_back();
            continue;
        }
        if (candidate.outcome == Outcome::unknown) {
            const Point3& p1 = pass.vertices[pair.a];
            const Point3& p2 = pass.vertices[pair.b];
            const Point3& q1 = pass.vertices[other.a];
            const Point3& q2 = pass.vertices[other.b];
            if (!segments_intersect(p1, p2, q1, q2, pass.tol)) {
                candidate.outcome = Outcome::apart;
                continue;
            }
            candidate.outcome = vertical_angle(p1, p2) <= vertical_angle(q1, q2) ? Outcome::loses : Outcome::wins;
        }
        if (candidate.outcome == Outcome::wins) stop = std::min(stop, j);
        ++c;
    }
    return stop;
}

// Edge i of its pair against the candidates: the kept members of losing
// pairs between i and stop go, and edge i goes when a winner stops it.
void process_edge(CrossingPass& pass, std::size_t i) {
    const std::uint32_t g = pass.table.pair_of[i];
    if (!pass.keep[i] || g == NO_PAIR || pass.table.pairs[g].done) return;
    Pair& pair = pass.table.pairs[g];
    const bool several = pair.end - pair.first > 1;
    std::vector<Candidate>& candidates = several ? pass.kept_candidates[g] : pass.scratch;
    if (!pair.collected) {
        pair.collected = several;
        collect_candidates(pass, g, i, candidates);
    }
    const std::uint32_t stop = earliest_winner(pass, pair, i, candidates);
    for (const Candidate& candidate : candidates) {
        if (candidate.outcome != Outcome::loses) continue;
        Pair& other = pass.table.pairs[candidate.h];
        for (std::uint32_t j = next_kept(pass, other, i); j < stop; j = next_kept(pass, other, i)) pass.keep[j] = false;
    }
    if (stop != NO_PAIR) {
        pass.keep[i] = false;
    } else {
        pair.done = true;
        if (several) candidates = {};
    }
}

}  // namespace

// Edges with the same ordered pair of ends are one segment, computed from the
// same two points: every comparison of such a duplicate with another edge
// gives the same crossing and the same angles. The pass therefore works on
// groups of duplicates ("pairs"), and on each pair of pairs at most once:
//
// - The grid holds the widened box of each pair, cells as wide as the median
//   box. Pair G's candidates are the pairs whose boxes overlap its own and
//   that share no end with it (others cannot cross, see widened_box), found
//   once and kept while G has members left to process.
// - Edge i of pair G meets, in the exhaustive order, the kept later members
//   of the crossing pairs: it removes those of pairs at least as steep as G
//   ("losers") until it reaches the first kept later member of a flatter pair
//   ("winners"), which removes it. So the removals of edge i are all kept
//   members of losing pairs between i and stop, the earliest kept later member
//   of any winning pair; and edge i is removed when there is such a stop.
// - Once a member of G finds no stop, every later member of G finds nothing
//   (no winner has a kept member after it and every loser's later members are
//   gone; marks are only ever removed), so G is done.
// Each pair keeps a cursor to its first member not yet passed, so skipping
// members that are earlier than i or removed costs linear time overall.
std::vector<MergedEdge> remove_crossing_edges_keep_horizontal_obj2stl(const std::vector<MergedEdge>& edges,
                                                                      const std::vector<Point3>& vertices,
                                                                      double tol) {
    check_edge_ends(edges, vertices);
    const std::size_t n = edges.size();
    if (!grid_tolerance(tol) || n < 2 || n >= NO_PAIR || vertices.size() > NO_PAIR) {
        return remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices, tol);
    }
    PairTable table = group_edge_pairs(edges, vertices, tol);
    if (table.pairs.empty()) return edges;
    const double size = median_box_extent(table.pairs);
    if (!(size > 0.0) || !std::isfinite(size)) {
        return remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices, tol);
    }
    const PairGrid grid = build_pair_grid(table.pairs, vertices[table.pairs[0].a], 1.0 / size);
    CrossingPass pass{vertices, tol, table, grid, std::vector<char>(n, 1),
                      std::vector<std::vector<Candidate>>(table.pairs.size()), {}};
    for (std::size_t i = 0; i < n; ++i) process_edge(pass, i);
    return kept_edges(edges, pass.keep);
}

}  // namespace sarvel
