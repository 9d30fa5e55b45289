#include "dome/spirals.h"

#include <numbers>
#include <stdexcept>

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

SpiralFamily generate_spiral_ellipse(std::int64_t n, std::int64_t segs, double a, double b, double h,
                                     int direction, std::pair<double, double> center_offset) {
    constexpr double pi = std::numbers::pi;
    const auto [cx, cy] = center_offset;
    SpiralFamily family;
    if (n <= 0) return family;
    if (segs == 0) throw std::domain_error("deljenje nulom: broj segmenata po spirali (segs) je 0");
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

}  // namespace

std::pair<std::vector<Point3>, IndexMap> find_intersections_exhaustive(const SpiralFamily& spirals_right,
                                                                       const SpiralFamily& spirals_left,
                                                                       double tol) {
    const double tol2 = tol * tol;
    // Flattened right points and their (spiral, point) pairs.
    std::vector<Point3> right_points;
    std::vector<std::pair<std::size_t, std::size_t>> right_map;
    for (std::size_t k = 0; k < spirals_right.size(); ++k) {
        for (std::size_t m = 0; m < spirals_right[k].size(); ++m) {
            right_points.push_back(spirals_right[k][m]);
            right_map.emplace_back(k, m);
        }
    }
    IndexMap index_map = empty_index_map(spirals_right, spirals_left);
    std::vector<Point3> points;
    std::int64_t counter = 0;
    std::vector<std::size_t> close;
    for (std::size_t i = 0; i < spirals_left.size(); ++i) {
        for (std::size_t j = 0; j < spirals_left[i].size(); ++j) {
            const Point3& lp = spirals_left[i][j];
            close.clear();
            for (std::size_t f = 0; f < right_points.size(); ++f) {
                const Point3 d = right_points[f] - lp;
                if ((d.x * d.x + d.y * d.y) + d.z * d.z < tol2) close.push_back(f);
            }
            if (close.empty()) continue;
            index_map.left[i][j] = counter++;
            index_map.keys.push_back({'L', static_cast<std::int64_t>(i), static_cast<std::int64_t>(j)});
            points.push_back(lp);
            for (std::size_t f : close) {
                const auto [k, m] = right_map[f];
                if (index_map.right[k][m] >= 0) continue;
                index_map.right[k][m] = counter++;
                index_map.keys.push_back({'R', static_cast<std::int64_t>(k), static_cast<std::int64_t>(m)});
                points.push_back(right_points[f]);
            }
        }
    }
    return {std::move(points), std::move(index_map)};
}

std::pair<std::vector<Point3>, IndexMap> find_intersections(const SpiralFamily& spirals_right,
                                                            const SpiralFamily& spirals_left, double tol) {
    return find_intersections_exhaustive(spirals_right, spirals_left, tol);
}

}  // namespace sarvel
