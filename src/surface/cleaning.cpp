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

// The grid holds the merged vertices in cells a few times tol wide, each
// cell's in ascending order in a bucket of its own. Raw vertex i walks the
// buckets of the cells within reach (tol plus rounding slack), its own cell
// first, as the earliest vertex within reach usually lies there; the first
// vertex within reach in a bucket is that cell's earliest, and the smallest
// over all cells is the first fit. A query that follows a close one with the
// same buckets often settles with a single comparison (see below).
//
// Exactness: when the computed distance norm(v - m) is below tol, every
// computed coordinate difference is below tol * (1 + 1e-15) (the square of tol
// is a normal number, so nothing underflows on the way), and so the real
// difference is too. The slack covers that and the rounding of v +- slack,
// and the monotone cell function then places m inside the queried range.
DeduplicatedVertices deduplicate_vertices_obj2stl(const std::vector<Point3>& vertices, double tol) {
    if (!grid_tolerance(tol)) return deduplicate_vertices_obj2stl_exhaustive(vertices, tol);

    Point3 origin{0.0, 0.0, 0.0};
    for (const Point3& p : vertices) {
        if (is_finite(p)) {
            origin = p;
            break;
        }
    }
    // Wide enough that a query usually touches one or two cells per axis,
    // narrow enough that a bucket holds few vertices.
    const double inverse_size = 1.0 / (tol * 4.001);
    // A query reaches tol plus slack_base plus 1e-14 of its coordinate's
    // magnitude on each side.
    const auto base = [tol](double o) { return tol * (1.0 + 1e-9) + 1e-14 * (std::fabs(o) + tol); };
    const Point3 slack_base{base(origin.x), base(origin.y), base(origin.z)};

    // A merged vertex and its merged index, as a bucket holds them.
    struct Member {
        Point3 p;
        std::size_t j;
    };
    DeduplicatedVertices result;
    result.idx_map.reserve(vertices.size());
    CellTable grid;  // slot.first: the cell's bucket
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

    const double limit = squared_limit(tol);
    for (const Point3& v : vertices) {
        std::size_t best = NONE;
        // norm(v - m) < tol, decided without the square root.
        const auto within = [&](const Point3& m) { return squared_norm(v - m) < limit; };
        // The smallest squared distance of a vertex found out of reach.
        double nearest_out = std::numeric_limits<double>::infinity();
        // The bucket's earliest vertex within reach, if it is earlier than best.
        const auto walk = [&](std::size_t bucket) {
            for (const Member& m : buckets[bucket]) {
                if (m.j >= best) return;
                const double s = squared_norm(v - m.p);
                if (s < limit) {
                    best = m.j;
                    return;
                }
                nearest_out = std::min(nearest_out, s);
            }
        };
        // A non-finite vertex is never within reach of anything (its
        // differences are infinite or not a number); its range does not fit.
        Cell lo, hi;
        const auto range = [&](double w, double o, double base, std::int64_t& a, std::int64_t& b) {
            const double slack = base + 1e-14 * std::fabs(w);
            return cell_coordinate(w - slack, o, inverse_size, a) && cell_coordinate(w + slack, o, inverse_size, b);
        };
        const bool in_grid = range(v.x, origin.x, slack_base.x, lo.x, hi.x) &&
                             range(v.y, origin.y, slack_base.y, lo.y, hi.y) &&
                             range(v.z, origin.z, slack_base.z, lo.z, hi.z);
        if (!in_grid || (hi.x - lo.x) > 3 || (hi.y - lo.y) > 3 || (hi.z - lo.z) > 3) {
            // Far from the grid's origin the rounding slack spans many cells
            // (or v is not finite): compare with the merged vertices one by one.
            for (std::size_t j = 0; j < result.verts.size(); ++j) {
                if (within(result.verts[j])) {
                    best = j;
                    break;
                }
            }
            have_previous = false;
        } else {
            // Consecutive raw vertices mostly lie close together: the buckets
            // of the previous query serve again while the range and the set of
            // occupied cells are unchanged.
            const bool same_buckets = lo == near_lo && hi == near_hi && grid.used == near_cells;
            if (!same_buckets) {
                near.clear();
                // v lies inside the range, so its own cell does too.
                Cell home;
                point_cell(v, origin, inverse_size, home);
                if (const CellTable::Slot* slot = find_cell(grid, home)) near.push_back(slot->first);
                for (std::int64_t cx = lo.x; cx <= hi.x; ++cx) {
                    for (std::int64_t cy = lo.y; cy <= hi.y; ++cy) {
                        for (std::int64_t cz = lo.z; cz <= hi.z; ++cz) {
                            const Cell c{cx, cy, cz};
                            if (c == home) continue;
                            if (const CellTable::Slot* slot = find_cell(grid, c)) near.push_back(slot->first);
                        }
                    }
                }
                near_lo = lo;
                near_hi = hi;
                near_cells = grid.used;
            }
            // Copies of one lattice point follow each other. When v moved
            // less from the previous query than the clearance exceeds tol,
            // no merged vertex before the previous answer can be within reach
            // (the triangle inequality, with margins far above the rounding
            // of the distances), so the previous answer is the first fit if
            // it is within reach. The only vertex added since is that answer
            // itself (when the previous query created it).
            bool reused = false;
            if (same_buckets && have_previous) {
                const double moved = std::sqrt(squared_norm(v - previous_v)) * (1.0 + 1e-12) + 1e-150;
                const double left = clearance - moved;
                if (left >= tol * (1.0 + 1e-12) && within(result.verts[previous_best])) {
                    best = previous_best;
                    clearance = left;
                    reused = true;
                }
            }
            if (!reused) {
                for (std::size_t bucket : near) walk(bucket);
                // Every vertex compared and found out of reach lies at least
                // this far from v; that covers all before best in the buckets.
                clearance = std::sqrt(nearest_out) * (1.0 - 1e-12);
            }
            have_previous = true;
            previous_v = v;
        }
        if (best == NONE) {
            best = result.verts.size();
            result.verts.push_back(v);
            // A vertex whose cell does not fit stays out of the grid: a
            // vertex within reach of a query lies between the query's two
            // range ends, so by monotonicity its cell would lie between
            // theirs, and a query whose range does not fit compares with
            // every merged vertex anyway.
            Cell c;
            if (point_cell(v, origin, inverse_size, c)) {
                const CellTable::Slot& slot = add_cell(grid, c, buckets.size());
                if (slot.first == buckets.size()) buckets.emplace_back();
                buckets[slot.first].push_back({v, best});
            }
        }
        result.idx_map.push_back(best);
        previous_best = best;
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
    if (!grid_tolerance(tol) || n < 2) {
        return remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices, tol);
    }

    // Vertex positions, edge positions and pair numbers fit 32 bits for every
    // lattice that fits in memory; anything larger takes the plain pass.
    constexpr std::uint32_t NO_PAIR = std::numeric_limits<std::uint32_t>::max();
    if (n >= NO_PAIR || vertices.size() > NO_PAIR) {
        return remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices, tol);
    }

    // Edges that are never compared: one joining a vertex to itself shares
    // its ends with every edge, and one with a non-finite end never crosses
    // anything (segments_intersect is true only when both closest points, and
    // with them all four ends, are finite). They stay marked, as in the
    // exhaustive pass.
    const auto compared = [&](const MergedEdge& e) {
        return e[0] != e[1] && is_finite(vertices[e[0]]) && is_finite(vertices[e[1]]);
    };
    // The compared edges sorted by ends, then position: runs of one pair.
    std::vector<std::uint32_t> order;
    order.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        if (compared(edges[k])) order.push_back(static_cast<std::uint32_t>(k));
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
        return edges[x] != edges[y] ? edges[x] < edges[y] : x < y;
    });
    if (order.empty()) return edges;

    // Pairs are numbered in the order of their last members, so that the
    // pairs with a member after edge i form the tail of any ascending list.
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
    std::vector<std::uint32_t> pair_of(n, NO_PAIR);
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
    std::vector<Pair> pairs(pair_count);
    std::vector<std::uint32_t> members;
    members.reserve(order.size());
    for (std::size_t g = 0; g < pair_count; ++g) {
        const std::uint32_t r = runs[g];
        const std::size_t from = run_start[r];
        const std::size_t to = r + 1 < pair_count ? run_start[r + 1] : order.size();
        Pair& pair = pairs[g];
        const MergedEdge& e = edges[order[from]];
        pair.a = static_cast<std::uint32_t>(e[0]);
        pair.b = static_cast<std::uint32_t>(e[1]);
        pair.box = widened_box(vertices[e[0]], vertices[e[1]], tol);
        pair.first = pair.cursor = static_cast<std::uint32_t>(members.size());
        for (std::size_t k = from; k < to; ++k) {
            members.push_back(order[k]);
            pair_of[order[k]] = static_cast<std::uint32_t>(g);
        }
        pair.end = static_cast<std::uint32_t>(members.size());
    }
    order = {};
    run_last = {};
    run_start = {};
    runs = {};

    // Cells as wide as the median box: a typical pair touches at most two
    // cells per axis, and a cell holds a handful of pairs.
    std::vector<double> extents(pair_count);
    for (std::size_t g = 0; g < pair_count; ++g) {
        const Box& b = pairs[g].box;
        extents[g] = std::max({b.hi.x - b.lo.x, b.hi.y - b.lo.y, b.hi.z - b.lo.z});
    }
    const std::size_t middle = extents.size() / 2;
    std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(middle), extents.end());
    const double size = extents[middle];
    extents = {};
    if (!(size > 0.0) || !std::isfinite(size)) {
        return remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices, tol);
    }
    const double inverse_size = 1.0 / size;
    const Point3 origin = vertices[pairs[0].a];

    // The cell range of a pair whose box is too far out or too large for the
    // grid is marked by lo.x > hi.x, and the pair is listed in large, which
    // every query scans.
    struct Range {
        Cell lo, hi;
    };
    std::vector<Range> ranges(pair_count);
    std::vector<std::uint32_t> large;
    std::size_t cell_entries = 0;
    for (std::size_t g = 0; g < pair_count; ++g) {
        const Box& b = pairs[g].box;
        Range& r = ranges[g];
        const bool in_grid =
            point_cell(b.lo, origin, inverse_size, r.lo) && point_cell(b.hi, origin, inverse_size, r.hi);
        // Each span is at least 1, as hi >= lo and the cell function is monotone.
        const std::int64_t cells = in_grid ? spanned_cells(r.lo.x, r.hi.x) * spanned_cells(r.lo.y, r.hi.y) *
                                                 spanned_cells(r.lo.z, r.hi.z)
                                           : MAX_CELLS_PER_EDGE + 1;
        if (cells > MAX_CELLS_PER_EDGE) {
            r.lo.x = 1;
            r.hi.x = 0;
            large.push_back(static_cast<std::uint32_t>(g));
        } else {
            cell_entries += static_cast<std::size_t>(cells);
        }
    }
    std::vector<std::pair<Cell, std::size_t>> entries;
    entries.reserve(cell_entries);
    for (std::size_t g = 0; g < pair_count; ++g) {
        const Range& r = ranges[g];
        for (std::int64_t cx = r.lo.x; cx <= r.hi.x; ++cx) {
            for (std::int64_t cy = r.lo.y; cy <= r.hi.y; ++cy) {
                for (std::int64_t cz = r.lo.z; cz <= r.hi.z; ++cz) entries.push_back({{cx, cy, cz}, g});
            }
        }
    }
    const CellLists grid = build_cell_lists(entries);
    entries = {};

    std::vector<char> keep(n, 1);
    // The first kept member of pair h after edge i, or NO_PAIR.
    const auto next_kept = [&](Pair& h, std::size_t i) {
        while (h.cursor < h.end && (members[h.cursor] <= i || !keep[members[h.cursor]])) ++h.cursor;
        return h.cursor < h.end ? members[h.cursor] : NO_PAIR;
    };
    // A candidate pair and what comparing with it gives, found when first needed.
    enum class Outcome : std::uint8_t { unknown, apart, loses, wins };
    struct Candidate {
        std::uint32_t h;
        Outcome outcome;
    };
    // The candidates of pairs with several members, kept for their later
    // members; a pair of one edge uses scratch.
    std::vector<std::vector<Candidate>> kept_candidates(pair_count);
    std::vector<Candidate> scratch;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t g = pair_of[i];
        if (!keep[i] || g == NO_PAIR || pairs[g].done) continue;
        Pair& pair = pairs[g];
        const bool several = pair.end - pair.first > 1;
        std::vector<Candidate>& candidates = several ? kept_candidates[g] : scratch;
        if (!pair.collected) {
            // First use: collect the pairs with a member after edge i whose
            // boxes overlap and that share no end with pair g.
            pair.collected = several;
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
            const Range& r = ranges[g];
            // Pairs numbered before the first pair with a member after i end
            // before i: the tail of any ascending list holds the rest.
            const auto ends_by_i = [&](std::size_t h) { return members[pairs[h].end - 1] <= i; };
            if (r.lo.x > r.hi.x) {
                // A box outside the grid: every pair is a candidate.
                for (std::size_t h = 0; h < pair_count; ++h) consider(h);
            } else {
                for (std::int64_t cx = r.lo.x; cx <= r.hi.x; ++cx) {
                    for (std::int64_t cy = r.lo.y; cy <= r.hi.y; ++cy) {
                        for (std::int64_t cz = r.lo.z; cz <= r.hi.z; ++cz) {
                            // Pair g lies in this cell itself, so the cell is there.
                            const CellTable::Slot& slot = *find_cell(grid.table, {cx, cy, cz});
                            const auto first = grid.members.begin() + static_cast<std::ptrdiff_t>(slot.first);
                            const auto last = grid.members.begin() + static_cast<std::ptrdiff_t>(slot.last);
                            for (auto it = std::partition_point(first, last, ends_by_i); it != last; ++it) {
                                consider(*it);
                            }
                        }
                    }
                }
                for (std::uint32_t h : large) consider(h);
            }
        }

        // The earliest kept later member of a winning pair. Candidates with
        // no kept member after i never get one again and are dropped.
        std::uint32_t stop = NO_PAIR;
        for (std::size_t c = 0; c < candidates.size();) {
            Candidate& candidate = candidates[c];
            Pair& other = pairs[candidate.h];
            const std::uint32_t j = next_kept(other, i);
            if (j == NO_PAIR || candidate.outcome == Outcome::apart) {
                candidate = candidates.back();
                candidates.pop_back();
                continue;
            }
            if (candidate.outcome == Outcome::unknown) {
                const Point3& p1 = vertices[pair.a];
                const Point3& p2 = vertices[pair.b];
                const Point3& q1 = vertices[other.a];
                const Point3& q2 = vertices[other.b];
                if (!segments_intersect(p1, p2, q1, q2, tol)) {
                    candidate.outcome = Outcome::apart;
                    continue;
                }
                candidate.outcome =
                    vertical_angle(p1, p2) <= vertical_angle(q1, q2) ? Outcome::loses : Outcome::wins;
            }
            if (candidate.outcome == Outcome::wins) stop = std::min(stop, j);
            ++c;
        }
        // The kept members of losing pairs between i and stop go.
        for (const Candidate& candidate : candidates) {
            if (candidate.outcome != Outcome::loses) continue;
            Pair& other = pairs[candidate.h];
            for (std::uint32_t j = next_kept(other, i); j < stop; j = next_kept(other, i)) keep[j] = false;
        }
        if (stop != NO_PAIR) {
            keep[i] = false;
        } else {
            pair.done = true;
            if (several) candidates = {};
        }
    }
    return kept_edges(edges, keep);
}

}  // namespace sarvel
