#include "dome/spirals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "common/uniform_grid.h"

namespace sarvel {

std::optional<std::int64_t> find_index(const IndexMap& index_map, const PointKey& key) {
    const auto& table = key.side == 'R' ? index_map.right : index_map.left;
    if (key.spiral < 0 || static_cast<std::uint64_t>(key.spiral) >= table.size()) return std::nullopt;
    const auto& row = table[static_cast<std::size_t>(key.spiral)];
    if (key.point < 0 || static_cast<std::uint64_t>(key.point) >= row.size()) return std::nullopt;
    const std::int64_t g = row[static_cast<std::size_t>(key.point)];
    if (g < 0) return std::nullopt;
    return g;
}

std::int64_t family_point_count(std::int64_t n, std::int64_t segs) {
    if (n <= 0 || segs < 0) return 0;
    std::int64_t count = 0;
    if (segs == std::numeric_limits<std::int64_t>::max() || __builtin_mul_overflow(n, segs + 1, &count)) {
        throw std::overflow_error("rešetka je prevelika: broj tačaka n · (segs + 1) ne može da se izračuna");
    }
    return count;
}

SpiralFamily generate_spiral_ellipse(std::int64_t n, std::int64_t segs, double a, double b, double h,
                                     int direction, std::pair<double, double> center_offset) {
    constexpr double pi = std::numbers::pi;
    const auto [cx, cy] = center_offset;
    SpiralFamily family;
    if (n <= 0) return family;
    if (segs == 0) throw std::domain_error("deljenje nulom: broj segmenata po spirali (segs) je 0");
    family_point_count(n, segs);
    family.reserve(static_cast<std::size_t>(n));
    const double two_pi = 2.0 * pi;
    for (std::int64_t i = 0; i < n; ++i) {
        std::vector<Point3> spiral;
        if (segs > 0) spiral.reserve(static_cast<std::size_t>(segs) + 1);
        const double beta = (two_pi * static_cast<double>(i)) / static_cast<double>(n);
        for (std::int64_t j = 0; j <= segs; ++j) {
            const double alpha = (pi * static_cast<double>(j)) / static_cast<double>(segs);
            const double theta = direction == 1 ? alpha : -alpha;
            const double s = std::sin(alpha);
            const double t = alpha / pi;
            const double ox = cx * t;
            const double oy = cy * t;
            const double x = (a * std::sin(theta + beta)) * s + ox;
            const double y = (b * std::cos(theta + beta)) * s + oy;
            const double z = t * h;
            spiral.push_back({x, y, z});
        }
        family.push_back(std::move(spiral));
    }
    return family;
}

namespace {

// An index map with a -1 row per spiral of each family, nothing assigned yet.
IndexMap empty_index_map(const SpiralFamily& right, const SpiralFamily& left) {
    IndexMap m;
    m.right.reserve(right.size());
    for (const auto& s : right) m.right.emplace_back(s.size(), -1);
    m.left.reserve(left.size());
    for (const auto& s : left) m.left.emplace_back(s.size(), -1);
    return m;
}

// The points of a family in one list, spiral after spiral, with the (spiral,
// point) pair of each entry; a point's position is its flattened index.
void flatten_family(const SpiralFamily& family, std::vector<Point3>& points,
                    std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
    for (std::size_t k = 0; k < family.size(); ++k) {
        for (std::size_t m = 0; m < family[k].size(); ++m) {
            points.push_back(family[k][m]);
            pairs.emplace_back(k, m);
        }
    }
}

// True when the squared distance (d.x*d.x + d.y*d.y) + d.z*d.z of d = rp - lp
// is below tol2.
bool squared_distance_below(const Point3& rp, const Point3& lp, double tol2) {
    const Point3 d = rp - lp;
    return (d.x * d.x + d.y * d.y) + d.z * d.z < tol2;
}

// Numbers left point (i, j) and then those of its close right points (given
// by ascending flattened index) that have no number yet, in that order.
// Nothing happens when the close set is empty.
void record_close_set(std::size_t i, std::size_t j, const Point3& left_point, const std::vector<std::size_t>& close,
                      const std::vector<Point3>& right_points,
                      const std::vector<std::pair<std::size_t, std::size_t>>& right_map, IndexMap& index_map,
                      std::vector<Point3>& points) {
    if (close.empty()) return;
    index_map.left[i][j] = static_cast<std::int64_t>(index_map.keys.size());
    index_map.keys.push_back({'L', static_cast<std::int64_t>(i), static_cast<std::int64_t>(j)});
    points.push_back(left_point);
    for (std::size_t f : close) {
        const auto [k, m] = right_map[f];
        if (index_map.right[k][m] >= 0) continue;
        index_map.right[k][m] = static_cast<std::int64_t>(index_map.keys.size());
        index_map.keys.push_back({'R', static_cast<std::int64_t>(k), static_cast<std::int64_t>(m)});
        points.push_back(right_points[f]);
    }
}

}  // namespace

std::pair<std::vector<Point3>, IndexMap> find_intersections_exhaustive(const SpiralFamily& spirals_right,
                                                                       const SpiralFamily& spirals_left,
                                                                       double tol) {
    const double tol2 = tol * tol;
    std::vector<Point3> right_points;
    std::vector<std::pair<std::size_t, std::size_t>> right_map;
    flatten_family(spirals_right, right_points, right_map);
    IndexMap index_map = empty_index_map(spirals_right, spirals_left);
    std::vector<Point3> points;
    std::vector<std::size_t> close;
    for (std::size_t i = 0; i < spirals_left.size(); ++i) {
        for (std::size_t j = 0; j < spirals_left[i].size(); ++j) {
            const Point3& lp = spirals_left[i][j];
            close.clear();
            for (std::size_t f = 0; f < right_points.size(); ++f) {
                if (squared_distance_below(right_points[f], lp, tol2)) close.push_back(f);
            }
            record_close_set(i, j, lp, close, right_points, right_map, index_map, points);
        }
    }
    return {std::move(points), std::move(index_map)};
}


namespace {

// The flattened right points in a uniform grid of cells about eight times the
// reach: a query (the reach plus slack for rounding on each side) mostly
// stays in one or two cells per axis, and a cell holds few enough points to
// scan them all.
//
// Within a cell, the right points without a number come first, in ascending
// order: members[first, live) of the slot; the numbered ones follow. A left
// point only needs the unnumbered members of its close set, and to know
// whether any member at all is close, so a crowd of coinciding points (the
// 2n points of a pole) costs a scan once instead of once per left point.
struct RightPointGrid {
    std::vector<Point3> points;                             // flattened right points
    std::vector<std::pair<std::size_t, std::size_t>> map;  // (spiral, point) of each
    Point3 origin;
    double inverse_size = 0.0;
    CellLists cells;
    std::vector<Point3> member_points;  // the members' points in cell order
    std::vector<std::size_t> live;      // per slot: the end of its unnumbered members
    // Buffers reused by every query.
    std::vector<std::size_t> close, touched;
    std::vector<std::pair<std::size_t, Point3>> moved;
};

// Fills the grid with the finite right points. A point with a non-finite
// coordinate is never within reach of anything (its differences are infinite
// or not a number), so it stays out of the grid. False when a point's cell
// does not fit.
bool build_right_point_grid(const SpiralFamily& spirals_right, double reach, RightPointGrid& grid) {
    flatten_family(spirals_right, grid.points, grid.map);
    const auto first_finite = std::find_if(grid.points.begin(), grid.points.end(), is_finite);
    grid.origin = first_finite == grid.points.end() ? Point3{} : *first_finite;
    grid.inverse_size = 1.0 / (reach * 8.001);
    std::vector<std::pair<Cell, std::size_t>> entries;
    entries.reserve(grid.points.size());
    for (std::size_t f = 0; f < grid.points.size(); ++f) {
        Cell c;
        if (!is_finite(grid.points[f])) continue;
        if (!point_cell(grid.points[f], grid.origin, grid.inverse_size, c)) return false;
        entries.emplace_back(c, f);
    }
    grid.cells = build_cell_lists(entries);
    grid.member_points.resize(grid.cells.members.size());
    for (std::size_t m = 0; m < grid.cells.members.size(); ++m) {
        grid.member_points[m] = grid.points[grid.cells.members[m]];
    }
    grid.live.resize(grid.cells.table.slots.size());
    for (std::size_t k = 0; k < grid.live.size(); ++k) grid.live[k] = grid.cells.table.slots[k].last;
    return true;
}

// Collects the unnumbered right points within reach (squared distance below
// tol2) in the cells from lo to hi into close, and the slots of those cells
// into touched.
void collect_unnumbered_close(const RightPointGrid& grid, const Point3& lp, double tol2, const Cell& lo,
                              const Cell& hi, std::vector<std::size_t>& close, std::vector<std::size_t>& touched) {
    for_each_cell(lo, hi, [&](const Cell& c) {
        const CellTable::Slot* slot = find_cell(grid.cells.table, c);
        if (slot == nullptr) return;
        const auto k = static_cast<std::size_t>(slot - grid.cells.table.slots.data());
        touched.push_back(k);
        for (std::size_t m = slot->first; m < grid.live[k]; ++m) {
            if (squared_distance_below(grid.member_points[m], lp, tol2)) close.push_back(grid.cells.members[m]);
        }
    });
}

// Only numbered right points are left; one within reach is enough for the
// left point to get its number. Adds the first found to close.
void find_one_numbered_close(const RightPointGrid& grid, const Point3& lp, double tol2,
                             const std::vector<std::size_t>& touched, std::vector<std::size_t>& close) {
    for (std::size_t t = 0; t < touched.size() && close.empty(); ++t) {
        const std::size_t k = touched[t];
        for (std::size_t m = grid.live[k]; m < grid.cells.table.slots[k].last; ++m) {
            if (squared_distance_below(grid.member_points[m], lp, tol2)) {
                close.push_back(grid.cells.members[m]);
                break;
            }
        }
    }
}

// Moves the members of the touched cells that just got their numbers behind
// the live ones, keeping the order within each part.
void retire_numbered_members(RightPointGrid& grid, const IndexMap& index_map) {
    std::vector<std::pair<std::size_t, Point3>>& moved = grid.moved;
    for (const std::size_t k : grid.touched) {
        const std::size_t first = grid.cells.table.slots[k].first;
        std::size_t w = first;
        moved.clear();
        for (std::size_t m = first; m < grid.live[k]; ++m) {
            const auto [spiral, point] = grid.map[grid.cells.members[m]];
            if (index_map.right[spiral][point] >= 0) {
                moved.emplace_back(grid.cells.members[m], grid.member_points[m]);
            } else {
                grid.cells.members[w] = grid.cells.members[m];
                grid.member_points[w] = grid.member_points[m];
                ++w;
            }
        }
        const std::size_t new_live = w;
        for (const auto& [f, point] : moved) {
            grid.cells.members[w] = f;
            grid.member_points[w] = point;
            ++w;
        }
        grid.live[k] = new_live;
    }
}

// Pairs left point (i, j) through the grid and numbers it and its new close
// right points.
//
// Exactness: when the computed squared distance is below tol2 (a normal
// number), every computed coordinate difference is below reach * (1 + 1e-15),
// and so is the real one. The slack covers that and the rounding of
// v +- slack; the monotone cell function then puts the right point inside
// the queried cell range.
void pair_left_point(std::size_t i, std::size_t j, const Point3& lp, double tol2, double reach,
                     RightPointGrid& grid, IndexMap& index_map, std::vector<Point3>& points) {
    std::vector<std::size_t>& close = grid.close;
    close.clear();
    const auto slack = [&](double v, double o) {
        return reach * (1.0 + 1e-9) + 1e-14 * (std::fabs(v) + std::fabs(o) + reach);
    };
    const Point3 query_slack{slack(lp.x, grid.origin.x), slack(lp.y, grid.origin.y), slack(lp.z, grid.origin.z)};
    Cell lo, hi;
    if (!query_cells(lp, query_slack, grid.origin, grid.inverse_size, lo, hi) || !spans_at_most(lo, hi, 3)) {
        // Far from the grid's origin the rounding slack spans many cells:
        // compare this point with every right point instead.
        for (std::size_t f = 0; f < grid.points.size(); ++f) {
            if (squared_distance_below(grid.points[f], lp, tol2)) close.push_back(f);
        }
        record_close_set(i, j, lp, close, grid.points, grid.map, index_map, points);
        return;
    }
    std::vector<std::size_t>& touched = grid.touched;
    touched.clear();
    collect_unnumbered_close(grid, lp, tol2, lo, hi, close, touched);
    const bool fresh = !close.empty();
    if (!fresh) find_one_numbered_close(grid, lp, tol2, touched, close);
    if (close.size() > 1) std::sort(close.begin(), close.end());
    record_close_set(i, j, lp, close, grid.points, grid.map, index_map, points);
    if (fresh) retire_numbered_members(grid, index_map);
}

}  // namespace

std::pair<std::vector<Point3>, IndexMap> find_intersections(const SpiralFamily& spirals_right,
                                                            const SpiralFamily& spirals_left, double tol) {
    const double tol2 = tol * tol;
    const double reach = std::fabs(tol);
    // Nothing can pair when tol2 is zero or not a number; an infinite tol2
    // pairs every finite pair; a subnormal tol2 defeats the rounding bounds
    // the grid relies on. All three are left to the plain search.
    if (!(tol2 >= std::numeric_limits<double>::min()) || !std::isfinite(tol2)) {
        return find_intersections_exhaustive(spirals_right, spirals_left, tol);
    }
    RightPointGrid grid;
    if (!build_right_point_grid(spirals_right, reach, grid)) {
        return find_intersections_exhaustive(spirals_right, spirals_left, tol);
    }
    IndexMap index_map = empty_index_map(spirals_right, spirals_left);
    std::vector<Point3> points;
    for (std::size_t i = 0; i < spirals_left.size(); ++i) {
        for (std::size_t j = 0; j < spirals_left[i].size(); ++j) {
            const Point3& lp = spirals_left[i][j];
            if (is_finite(lp)) pair_left_point(i, j, lp, tol2, reach, grid, index_map, points);
        }
    }
    return {std::move(points), std::move(index_map)};
}

}  // namespace sarvel
