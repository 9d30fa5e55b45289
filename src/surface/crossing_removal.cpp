#include "surface/crossing_removal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "common/uniform_grid.h"

namespace sarvel {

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
