#include "surface/cleaning.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <unordered_map>

namespace sarvel {

ObjWireframe parse_obj_obj2stl(const std::string& filename) {
    return read_obj_file(filename, VertexFields::exactly_three, LineRecords::whole_polyline);
}

namespace {

constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

bool is_finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// True when the rounding bounds of the grid searches hold for tol: tol is
// positive and finite and its square is a finite normal number. Below that
// (zero, negative, not a number, subnormal squares) or above it the searches
// fall back to the exhaustive passes.
bool grid_tolerance(double tol) {
    const double tol2 = tol * tol;
    return tol > 0.0 && std::isfinite(tol2) && tol2 >= std::numeric_limits<double>::min();
}

// Integer cell coordinates of a uniform grid.
struct Cell {
    std::int64_t x, y, z;
    bool operator==(const Cell&) const = default;
};

struct CellHash {
    std::size_t operator()(const Cell& c) const {
        std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(c.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(c.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// Cell coordinate of v along one axis: floor((v - origin) / size). Every step
// rounds monotonically, so v <= w gives a cell of v <= the cell of w; that is
// what makes a neighbourhood query exact. Returns false when the coordinate is
// not a number or does not fit comfortably in 64 bits.
bool cell_coordinate(double v, double origin, double size, std::int64_t& out) {
    const double c = std::floor((v - origin) / size);
    if (!(std::fabs(c) < 4.0e15)) return false;
    out = static_cast<std::int64_t>(c);
    return true;
}

// A uniform grid whose cells list items (vertex or edge positions) in
// ascending order, stored contiguously: cell c holds members[first, last).
struct CellLists {
    std::unordered_map<Cell, std::pair<std::size_t, std::size_t>, CellHash> cells;
    std::vector<std::size_t> members;
};

// Builds the cell lists from (cell, item) pairs given in ascending item order.
CellLists build_cell_lists(const std::vector<std::pair<Cell, std::size_t>>& entries) {
    CellLists grid;
    grid.cells.reserve(entries.size());
    for (const auto& [c, item] : entries) ++grid.cells[c].second;
    std::size_t start = 0;
    for (auto& [c, span] : grid.cells) {
        span.first = start;
        start += span.second;
        span.second = span.first;
    }
    grid.members.resize(entries.size());
    for (const auto& [c, item] : entries) grid.members[grid.cells[c].second++] = item;
    return grid;
}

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

// The grid holds every raw vertex in cells a little more than twice tol wide.
// Raw vertex i asks the cells within reach (tol plus rounding slack) for the
// earlier raw vertices that became merged vertices; as merged indices grow
// with raw indices, the first such member of a cell within reach is that
// cell's earliest candidate, and the smallest over all cells is the first fit.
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
    const double size = tol * 2.001;

    // A non-finite vertex is never within reach of anything (its differences
    // are infinite or not a number), so it stays out of the grid and never
    // merges. A vertex whose cell does not fit stays out too: a vertex within
    // reach of a query lies between the query's two range ends, so by
    // monotonicity its cell would lie between theirs. Queries whose range does
    // not fit compare with every merged vertex instead.
    std::vector<std::pair<Cell, std::size_t>> entries;
    entries.reserve(vertices.size());
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        const Point3& p = vertices[k];
        Cell c;
        if (is_finite(p) && cell_coordinate(p.x, origin.x, size, c.x) && cell_coordinate(p.y, origin.y, size, c.y) &&
            cell_coordinate(p.z, origin.z, size, c.z)) {
            entries.emplace_back(c, k);
        }
    }
    const CellLists grid = build_cell_lists(entries);
    entries = {};

    DeduplicatedVertices result;
    result.idx_map.reserve(vertices.size());
    // merged_of[k]: the merged index of raw vertex k when it became a merged
    // vertex itself, NONE otherwise.
    std::vector<std::size_t> merged_of(vertices.size(), NONE);

    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Point3& v = vertices[i];
        std::size_t best = NONE;
        const auto within = [&](std::size_t j) { return norm(v - result.verts[j]) < tol; };
        // Scans the members of one cell in ascending order, stopping at the
        // first earlier merged vertex within reach.
        const auto scan = [&](std::size_t first, std::size_t last) {
            for (std::size_t m = first; m < last; ++m) {
                const std::size_t k = grid.members[m];
                if (k >= i) break;
                const std::size_t j = merged_of[k];
                if (j == NONE) continue;
                if (j >= best) break;
                if (within(j)) {
                    best = j;
                    break;
                }
            }
        };
        if (is_finite(v)) {
            Cell lo, hi;
            const auto range = [&](double w, double o, std::int64_t& a, std::int64_t& b) {
                const double slack = tol * (1.0 + 1e-9) + 1e-14 * (std::fabs(w) + std::fabs(o) + tol);
                return cell_coordinate(w - slack, o, size, a) && cell_coordinate(w + slack, o, size, b);
            };
            const bool in_grid = range(v.x, origin.x, lo.x, hi.x) && range(v.y, origin.y, lo.y, hi.y) &&
                                 range(v.z, origin.z, lo.z, hi.z);
            if (!in_grid || (hi.x - lo.x) > 3 || (hi.y - lo.y) > 3 || (hi.z - lo.z) > 3) {
                // Far from the grid's origin the rounding slack spans many
                // cells: compare with the merged vertices one by one instead.
                for (std::size_t j = 0; j < result.verts.size(); ++j) {
                    if (within(j)) {
                        best = j;
                        break;
                    }
                }
            } else {
                for (std::int64_t cx = lo.x; cx <= hi.x; ++cx) {
                    for (std::int64_t cy = lo.y; cy <= hi.y; ++cy) {
                        for (std::int64_t cz = lo.z; cz <= hi.z; ++cz) {
                            const auto it = grid.cells.find({cx, cy, cz});
                            if (it != grid.cells.end()) scan(it->second.first, it->second.second);
                        }
                    }
                }
            }
        }
        if (best == NONE) {
            best = result.verts.size();
            merged_of[i] = best;
            result.verts.push_back(v);
        }
        result.idx_map.push_back(best);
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

// One comparison of the greedy pass: edge i, still marked, against the later
// edge j. Unmarked edges and edges sharing an end with i are skipped; of two
// crossing edges the steeper one is unmarked (j on equal angles). Returns true
// when edge i lost, so that it stops comparing.
bool edge_i_loses(const std::vector<MergedEdge>& edges, const std::vector<Point3>& vertices,
                  std::vector<char>& keep, std::size_t i, std::size_t j, double tol) {
    if (!keep[j]) return false;
    const auto [a1, a2] = edges[i];
    const auto [b1, b2] = edges[j];
    // Edges that share an end (or repeat a pair) are never tested.
    if (a1 == a2 || a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2 || b1 == b2) return false;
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

// The grid holds the widened boxes of the edges, cells as wide as the median
// box. Edge i compares only with the later edges whose boxes overlap its own,
// in ascending order and by the same comparison as the exhaustive pass; an
// edge whose box does not overlap cannot cross it (see widened_box), so the
// comparisons skipped would all have found no crossing and changed no mark.
std::vector<MergedEdge> remove_crossing_edges_keep_horizontal_obj2stl(const std::vector<MergedEdge>& edges,
                                                                      const std::vector<Point3>& vertices,
                                                                      double tol) {
    check_edge_ends(edges, vertices);
    const std::size_t n = edges.size();
    if (!grid_tolerance(tol) || n < 2) {
        return remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices, tol);
    }

    std::vector<Box> boxes;
    boxes.reserve(n);
    std::vector<double> extents;
    extents.reserve(n);
    Point3 origin{0.0, 0.0, 0.0};
    for (const MergedEdge& e : edges) {
        const Box& b = boxes.emplace_back(widened_box(vertices[e[0]], vertices[e[1]], tol));
        if (is_finite(vertices[e[0]]) && is_finite(vertices[e[1]])) {
            if (extents.empty()) origin = vertices[e[0]];
            extents.push_back(std::max({b.hi.x - b.lo.x, b.hi.y - b.lo.y, b.hi.z - b.lo.z}));
        }
    }
    // Cells as wide as the median box: a typical edge touches at most two
    // cells per axis, and a cell holds a handful of edges.
    const std::size_t middle = extents.size() / 2;
    std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(middle), extents.end());
    const double size = extents.empty() ? 0.0 : extents[middle];
    extents = {};
    if (!(size > 0.0) || !std::isfinite(size)) {
        return remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices, tol);
    }

    // An edge with a non-finite end never crosses anything: segments_intersect
    // is true only when both closest points, and with them all four ends, are
    // finite. Such an edge is never compared; it stays marked, as in the
    // exhaustive pass. The cell range of an edge whose box is too far out or
    // too large for the grid is marked by lo.x > hi.x; such an edge is listed
    // in large, which every query scans.
    struct Range {
        Cell lo, hi;
    };
    std::vector<Range> ranges(n);
    std::vector<char> inert(n, 0);
    std::vector<std::size_t> large;
    std::size_t cell_entries = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Box& b = boxes[k];
        Range& r = ranges[k];
        if (!is_finite(vertices[edges[k][0]]) || !is_finite(vertices[edges[k][1]])) {
            inert[k] = 1;
            r.lo.x = 1;
            r.hi.x = 0;
            continue;
        }
        const bool in_grid =
            cell_coordinate(b.lo.x, origin.x, size, r.lo.x) && cell_coordinate(b.hi.x, origin.x, size, r.hi.x) &&
            cell_coordinate(b.lo.y, origin.y, size, r.lo.y) && cell_coordinate(b.hi.y, origin.y, size, r.hi.y) &&
            cell_coordinate(b.lo.z, origin.z, size, r.lo.z) && cell_coordinate(b.hi.z, origin.z, size, r.hi.z);
        // Each span is at least 1, as hi >= lo and the cell function is monotone.
        const std::int64_t cells = in_grid ? spanned_cells(r.lo.x, r.hi.x) * spanned_cells(r.lo.y, r.hi.y) *
                                                 spanned_cells(r.lo.z, r.hi.z)
                                           : MAX_CELLS_PER_EDGE + 1;
        if (cells > MAX_CELLS_PER_EDGE) {
            r.lo.x = 1;
            r.hi.x = 0;
            large.push_back(k);
        } else {
            cell_entries += static_cast<std::size_t>(cells);
        }
    }
    std::vector<std::pair<Cell, std::size_t>> entries;
    entries.reserve(cell_entries);
    for (std::size_t k = 0; k < n; ++k) {
        const Range& r = ranges[k];
        for (std::int64_t cx = r.lo.x; cx <= r.hi.x; ++cx) {
            for (std::int64_t cy = r.lo.y; cy <= r.hi.y; ++cy) {
                for (std::int64_t cz = r.lo.z; cz <= r.hi.z; ++cz) entries.push_back({{cx, cy, cz}, k});
            }
        }
    }
    const CellLists grid = build_cell_lists(entries);
    entries = {};

    std::vector<char> keep(n, 1);
    // seen[j] == i + 1 once edge j is among the candidates of edge i.
    std::vector<std::size_t> seen(n, 0);
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < n; ++i) {
        if (!keep[i] || inert[i]) continue;
        const Box& box = boxes[i];
        const Range& r = ranges[i];
        candidates.clear();
        const auto consider = [&](std::size_t j) {
            if (j > i && seen[j] != i + 1 && !inert[j] && boxes_overlap(box, boxes[j])) {
                seen[j] = i + 1;
                candidates.push_back(j);
            }
        };
        if (r.lo.x > r.hi.x) {
            // A box outside the grid: every later edge is a candidate.
            for (std::size_t j = i + 1; j < n; ++j) consider(j);
        } else {
            for (std::int64_t cx = r.lo.x; cx <= r.hi.x; ++cx) {
                for (std::int64_t cy = r.lo.y; cy <= r.hi.y; ++cy) {
                    for (std::int64_t cz = r.lo.z; cz <= r.hi.z; ++cz) {
                        const auto [first, last] = grid.cells.find({cx, cy, cz})->second;
                        // Members ascend: start after edge i.
                        const auto begin = std::upper_bound(grid.members.begin() + static_cast<std::ptrdiff_t>(first),
                                                            grid.members.begin() + static_cast<std::ptrdiff_t>(last), i);
                        for (auto it = begin; it != grid.members.begin() + static_cast<std::ptrdiff_t>(last); ++it) {
                            consider(*it);
                        }
                    }
                }
            }
            for (std::size_t j : large) consider(j);
            std::sort(candidates.begin(), candidates.end());
        }
        for (std::size_t j : candidates) {
            if (edge_i_loses(edges, vertices, keep, i, j, tol)) break;
        }
    }
    return kept_edges(edges, keep);
}

}  // namespace sarvel
