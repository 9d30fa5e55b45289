#pragma once
// The two spiral families of the dome and the search for their intersections.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "common/point3.h"

namespace sarvel {

// Spiral i of a family is points[i]: its points 0..segs, point j at level j.
using SpiralFamily = std::vector<std::vector<Point3>>;

// Names one spiral point: side 'R' (right family) or 'L' (left family),
// spiral index and point index.
struct PointKey {
    char side = 'R';
    std::int64_t spiral = 0;
    std::int64_t point = 0;
};

inline bool operator==(const PointKey& a, const PointKey& b) {
    return a.side == b.side && a.spiral == b.spiral && a.point == b.point;
}

// Map from PointKey to global index. keys[g] is the key that received global
// index g (indices run from 0 without gaps in order of discovery); right and
// left give, per spiral and point, the global index or -1 when the key is absent.
struct IndexMap {
    std::vector<PointKey> keys;
    std::vector<std::vector<std::int64_t>> right;
    std::vector<std::vector<std::int64_t>> left;
};

// The global index of key, if the key is in the map.
std::optional<std::int64_t> find_index(const IndexMap& index_map, const PointKey& key);

// The number of points of one family, n * (segs + 1), or 0 when n <= 0 or
// segs < 0. Throws std::overflow_error when the count does not fit in 64 bits.
std::int64_t family_point_count(std::int64_t n, std::int64_t segs);

// Builds one family of n spirals with segs segments each (segs + 1 points).
// direction 1 gives the right family; any other value the left family.
// Throws std::domain_error for segs == 0 with n >= 1 (division by zero) and
// std::overflow_error when the point count does not fit in 64 bits.
SpiralFamily generate_spiral_ellipse(std::int64_t n, std::int64_t segs, double a, double b, double h,
                                     int direction, std::pair<double, double> center_offset = {0.0, 0.0});

// Pairs every left point with the right points closer than |tol| (squared
// distance strictly below tol * tol) and numbers the paired points in order of
// discovery: left spirals ascending, points ascending, each left point followed
// by its new close right points in ascending flattened index. Returns the point
// of every global index and the index map.
std::pair<std::vector<Point3>, IndexMap> find_intersections(const SpiralFamily& spirals_right,
                                                            const SpiralFamily& spirals_left, double tol = 0.01);

// The same result by comparing every left point with every right point.
std::pair<std::vector<Point3>, IndexMap> find_intersections_exhaustive(const SpiralFamily& spirals_right,
                                                                       const SpiralFamily& spirals_left,
                                                                       double tol = 0.01);

}  // namespace sarvel
