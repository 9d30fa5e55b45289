// The triangle normal and the centroid of points.

#include <gtest/gtest.h>

#include <vector>

#include "common/triangle_geometry.h"

namespace sarvel {
namespace {

TEST(TriangleGeometry, NormalFollowsTheCornerOrderAndIsNotNormalised) {
    EXPECT_EQ(triangle_normal({0, 0, 0}, {2, 0, 0}, {0, 3, 0}), (Point3{0, 0, 6}));
    EXPECT_EQ(triangle_normal({0, 0, 0}, {0, 3, 0}, {2, 0, 0}), (Point3{0, 0, -6}));
    // The same triangle from another first corner: (b - a) x (c - a) is the
    // same vector, computed from other differences.
    EXPECT_EQ(triangle_normal({2, 0, 0}, {0, 3, 0}, {0, 0, 0}), (Point3{0, 0, 6}));
    EXPECT_EQ(triangle_normal({1, 1, 1}, {2, 2, 2}, {3, 3, 3}), (Point3{0, 0, 0}));
}

TEST(TriangleGeometry, CentroidIsTheMeanSummedInOrder) {
    EXPECT_EQ(centroid({}), (Point3{0, 0, 0}));
    EXPECT_EQ(centroid({{1, 2, 3}}), (Point3{1, 2, 3}));
    EXPECT_EQ(centroid({{0, 0, 0}, {4, 0, 0}, {0, 8, 0}, {0, 0, 12}}), (Point3{1, 2, 3}));
    // Left to right: (1e16 + 1) - 1e16 is 0 in doubles, so the mean is 0.
    EXPECT_EQ(centroid({{1e16, 0, 0}, {1, 0, 0}, {-1e16, 0, 0}}).x, 0.0);
}

}  // namespace
}  // namespace sarvel
