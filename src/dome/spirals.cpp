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
                const Point3 d = right_points[f] - lp;
                if ((d.x * d.x + d.y * d.y) + d.z * d.z < tol2) close.push_back(f);
            }
            record_close_set(i, j, lp, close, right_points, right_map, index_map, points);
        }
    }
    return {std::move(points), std::move(index_map)};
}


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

    // Flattened right points. A point with a non-finite coordinate is never
    // within reach of anything (its differences are infinite or not a number),
    // so it stays out of the grid.
    std::vector<Point3> right_points;
    std::vector<std::pair<std::size_t, std::size_t>> right_map;
    flatten_family(spirals_right, right_points, right_map);
    const auto first_finite = std::find_if(right_points.begin(), right_points.end(), is_finite);
    const Point3 origin = first_finite == right_points.end() ? Point3{} : *first_finite;

    // Cells about eight times the reach: a query (the reach plus slack for
    // rounding on each side) mostly stays in one or two cells per axis, and a
    // cell holds few enough points to scan them all.
    const double inverse_size = 1.0 / (reach * 8.001);
    std::vector<std::pair<Cell, std::size_t>> entries;
    entries.reserve(right_points.size());
    for (std::size_t f = 0; f < right_points.size(); ++f) {
        Cell c;
        if (!is_finite(right_points[f])) continue;
        if (!point_cell(right_points[f], origin, inverse_size, c)) {
            return find_intersections_exhaustive(spirals_right, spirals_left, tol);
        }
        entries.emplace_back(c, f);
    }
    CellLists grid = build_cell_lists(entries);
    // The members' points in cell order, so that a cell is scanned in one run of memory.
    std::vector<Point3> member_points(grid.members.size());
    for (std::size_t m = 0; m < grid.members.size(); ++m) member_points[m] = right_points[grid.members[m]];
    IndexMap index_map = empty_index_map(spirals_right, spirals_left);
    // Within a cell, the right points without a number come first, in ascending
    // order: members[first, live) of the slot; the numbered ones follow. A left
    // point only needs the unnumbered members of its close set, and to know
    // whether any member at all is close, so a crowd of coinciding points (the
    // 2n points of a pole) costs a scan once instead of once per left point.
    std::vector<std::size_t> live(grid.table.slots.size());
    for (std::size_t k = 0; k < live.size(); ++k) live[k] = grid.table.slots[k].last;
    const auto numbered = [&](std::size_t f) {
        const auto [k, m] = right_map[f];
        return index_map.right[k][m] >= 0;
    };

    // Exactness: when the computed squared distance is below tol2 (a normal
    // number), every computed coordinate difference is below reach * (1 + 1e-15),
    // and so is the real one. The slack covers that and the rounding of
    // v +- slack; the monotone cell function then puts the right point inside
    // the queried cell range.
    std::vector<Point3> points;
    std::vector<std::size_t> close;
    std::vector<std::size_t> touched;
    std::vector<std::pair<std::size_t, Point3>> moved;
    for (std::size_t i = 0; i < spirals_left.size(); ++i) {
        for (std::size_t j = 0; j < spirals_left[i].size(); ++j) {
            const Point3& lp = spirals_left[i][j];
            if (!is_finite(lp)) continue;
            close.clear();
            const auto within_point = [&](const Point3& rp) {
                const Point3 d = rp - lp;
                return (d.x * d.x + d.y * d.y) + d.z * d.z < tol2;
            };
            const auto range = [&](double v, double o, std::int64_t& a, std::int64_t& b) {
                const double slack = reach * (1.0 + 1e-9) + 1e-14 * (std::fabs(v) + std::fabs(o) + reach);
                return cell_coordinate(v - slack, o, inverse_size, a) && cell_coordinate(v + slack, o, inverse_size, b);
            };
            Cell lo, hi;
            const bool in_grid = range(lp.x, origin.x, lo.x, hi.x) && range(lp.y, origin.y, lo.y, hi.y) &&
                                 range(lp.z, origin.z, lo.z, hi.z);
            if (!in_grid || (hi.x - lo.x) > 3 || (hi.y - lo.y) > 3 || (hi.z - lo.z) > 3) {
                // Far from the grid's origin the rounding slack spans many cells:
                // compare this point with every right point instead.
                for (std::size_t f = 0; f < right_points.size(); ++f) {
                    if (within_point(right_points[f])) close.push_back(f);
                }
                record_close_set(i, j, lp, close, right_points, right_map, index_map, points);
                continue;
            }
            touched.clear();
            for (std::int64_t cx = lo.x; cx <= hi.x; ++cx) {
                for (std::int64_t cy = lo.y; cy <= hi.y; ++cy) {
                    for (std::int64_t cz = lo.z; cz <= hi.z; ++cz) {
                        const CellTable::Slot* slot = find_cell(grid.table, {cx, cy, cz});
                        if (slot == nullptr) continue;
                        const auto k = static_cast<std::size_t>(slot - grid.table.slots.data());
                        touched.push_back(k);
                        for (std::size_t m = slot->first; m < live[k]; ++m) {
                            if (within_point(member_points[m])) close.push_back(grid.members[m]);
                        }
                    }
                }
            }
            const bool fresh = !close.empty();
            if (!fresh) {
                // Only numbered right points are left; one within reach is
                // enough for this left point to get its number.
                for (std::size_t t = 0; t < touched.size() && close.empty(); ++t) {
                    const std::size_t k = touched[t];
                    for (std::size_t m = live[k]; m < grid.table.slots[k].last; ++m) {
                        if (within_point(member_points[m])) {
                            close.push_back(grid.members[m]);
                            break;
                        }
                    }
                }
            }
            if (close.size() > 1) std::sort(close.begin(), close.end());
            record_close_set(i, j, lp, close, right_points, right_map, index_map, points);
            if (!fresh) continue;
            // Move the members that just got their numbers behind the live ones.
            for (const std::size_t k : touched) {
                const std::size_t first = grid.table.slots[k].first;
                std::size_t w = first;
                moved.clear();
                for (std::size_t m = first; m < live[k]; ++m) {
                    if (numbered(grid.members[m])) {
                        moved.emplace_back(grid.members[m], member_points[m]);
                    } else {
                        grid.members[w] = grid.members[m];
                        member_points[w] = member_points[m];
                        ++w;
                    }
                }
                const std::size_t new_live = w;
                for (const auto& [f, point] : moved) {
                    grid.members[w] = f;
                    member_points[w] = point;
                    ++w;
                }
                live[k] = new_live;
            }
        }
    }
    return {std::move(points), std::move(index_map)};
}

}  // namespace sarvel
