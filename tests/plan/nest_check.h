#pragma once
// Checks of a nesting against its shapes: every copy placed once and whole,
// inside its sheet by half the gap, and at least the gap from every other
// copy on its sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "plan/nesting.h"

namespace sarvel::testing {

// The shortest distance from p to the segment from a to b.
inline double segment_distance(const Point2& p, const Point2& a, const Point2& b) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double t = std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

// The distance between two convex polygons: the largest gap along one of
// their sides' normals (negative when they overlap), and when they are apart
// the shortest distance from a corner of one to a side of the other.
inline double convex_distance(const std::vector<Point2>& a, const std::vector<Point2>& b) {
    double apart = -1e300;
    for (const auto* poly : {&a, &b}) {
        for (std::size_t i = 0; i < poly->size(); ++i) {
            const Point2& p = (*poly)[i];
            const Point2& q = (*poly)[(i + 1) % poly->size()];
            const double nx = q[1] - p[1], ny = p[0] - q[0], len = std::hypot(nx, ny);
            double amin = 1e300, amax = -1e300, bmin = 1e300, bmax = -1e300;
            for (const Point2& v : a) amin = std::min(amin, (v[0] * nx + v[1] * ny) / len), amax = std::max(amax, (v[0] * nx + v[1] * ny) / len);
            for (const Point2& v : b) bmin = std::min(bmin, (v[0] * nx + v[1] * ny) / len), bmax = std::max(bmax, (v[0] * nx + v[1] * ny) / len);
            apart = std::max(apart, std::max(bmin - amax, amin - bmax));
        }
    }
    if (apart <= 0.0) return apart;
    double nearest = 1e300;
    for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (const Point2& p : *from) {
            for (std::size_t i = 0; i < to->size(); ++i) {
                nearest = std::min(nearest, segment_distance(p, (*to)[i], (*to)[(i + 1) % to->size()]));
            }
        }
    }
    return nearest;
}

// The polygon's side lengths, sorted.
inline std::vector<double> side_lengths(const std::vector<Point2>& v) {
    std::vector<double> sides;
    for (std::size_t i = 0; i < v.size(); ++i) {
        sides.push_back(std::hypot(v[(i + 1) % v.size()][0] - v[i][0], v[(i + 1) % v.size()][1] - v[i][1]));
    }
    std::sort(sides.begin(), sides.end());
    return sides;
}

// Checks a nesting of convex shapes: the copies shape by shape, as many as
// asked, each its shape turned and moved (same sides and area to 0.01 mm),
// on a sheet the count includes, at least half the gap inside it and at
// least the gap from the others on it (never under it, rounding or not);
// no sheet the count includes is left empty.
inline void expect_valid_nest(const std::vector<NestShape>& shapes, const NestResult& nest, double gap) {
    constexpr double kRounding = 0.0;
    std::vector<std::size_t> copies(shapes.size(), 0);
    std::vector<bool> sheet_used(nest.sheets, false);
    for (std::size_t k = 0; k < nest.copies.size(); ++k) {
        const NestedCopy& c = nest.copies[k];
        ASSERT_LT(c.shape, shapes.size());
        if (k > 0) {
            EXPECT_GE(c.shape, nest.copies[k - 1].shape) << "copy " << k << " out of shape order";
        }
        ++copies[c.shape];
        ASSERT_LT(c.sheet, nest.sheets) << "copy " << k;
        sheet_used[c.sheet] = true;
        const std::vector<double> want = side_lengths(shapes[c.shape].outline), got = side_lengths(c.outline);
        ASSERT_EQ(got.size(), want.size()) << "copy " << k;
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.01) << "copy " << k;
        EXPECT_NEAR(std::fabs(polygon_area(c.outline)), std::fabs(polygon_area(shapes[c.shape].outline)), 0.01 * want.back())
            << "copy " << k;
        for (const Point2& p : c.outline) {
            EXPECT_GE(std::min(p[0], p[1]), gap / 2.0 - kRounding) << "copy " << k;
            EXPECT_LE(p[0], nest.width_mm - gap / 2.0 + kRounding) << "copy " << k;
            EXPECT_LE(p[1], nest.height_mm - gap / 2.0 + kRounding) << "copy " << k;
        }
        for (std::size_t q = 0; q < k; ++q) {
            if (nest.copies[q].sheet != c.sheet) continue;
            EXPECT_GE(convex_distance(nest.copies[q].outline, c.outline), gap - kRounding) << "copies " << q << " and " << k;
        }
    }
    for (std::size_t s = 0; s < shapes.size(); ++s) EXPECT_EQ(copies[s], shapes[s].count) << shapes[s].name;
    for (std::size_t s = 0; s < nest.sheets; ++s) EXPECT_TRUE(sheet_used[s]) << "sheet " << s << " is empty";
}

}  // namespace sarvel::testing
