#pragma once
// The normal of a triangle and the centroid of a set of points, computed in
// one fixed order everywhere, so that every stage gets the same bits.

#include <vector>

#include "common/point3.h"

namespace sarvel {

// Takes the corners a, b, c of a triangle; gives (b - a) x (c - a), not
// normalised (zero for a degenerate triangle). Its direction follows the
// corner order by the right-hand rule.
inline Point3 triangle_normal(const Point3& a, const Point3& b, const Point3& c) { return cross(b - a, c - a); }

// Takes points; gives their mean, the sum formed in order and then divided by
// the count; the origin for no points.
inline Point3 centroid(const std::vector<Point3>& points) {
    if (points.empty()) return {};
    Point3 sum;
    for (const Point3& p : points) sum = sum + p;
    return sum / static_cast<double>(points.size());
}

}  // namespace sarvel
