// The tube geometry: the frame of every edge, its ring points to the last bit,
// and the open cylinder around it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tubes/tubes.h"

namespace sarvel {
namespace {

// Distance of q from the infinite line through a and b.
double distance_from_line(const Point3& q, const Point3& a, const Point3& b) {
    const Point3 axis = (b - a) / norm(b - a);
    const Point3 w = q - a;
    return norm(w - dot(w, axis) * axis);
}

TEST(Tubes, HorizontalEdgeUsesTheZAxisAsReference) {
    // ortho (0, 0, 1) gives n1 = (0, -1, 0) and n2 = (0, 0, -1).
    const TubeMesh tube = napravi_cilindar({0, 0, 0}, {1, 0, 0}, RADIUS);
    ASSERT_EQ(tube.vertices.size(), 32u);
    EXPECT_EQ(tube.vertices[0], (Point3{0.0, -0.01, 0.0}));
    EXPECT_EQ(tube.vertices[16], (Point3{1.0, -0.01, 0.0}));
    EXPECT_NEAR(tube.vertices[4].y, 0.0, 1e-17);
    EXPECT_EQ(tube.vertices[4].z, -0.01);
    EXPECT_EQ(tube.vertices[8].y, 0.01);
    EXPECT_NEAR(tube.vertices[8].z, 0.0, 1e-17);
}

TEST(Tubes, ReferenceAxisSwitchesForAlmostVerticalEdges) {
    // Ring point 0 lies along n1 = axis x ortho: with ortho (1, 0, 0) only when
    // both |axis.x| and |axis.y| are below 0.001, otherwise with ortho (0, 0, 1).
    const struct {
        Point3 p2;
        Point3 n1;
    } cases[] = {
        {{0.0005, 0.0, 1.0}, {0, 1, 0}},    {{0.0, -0.0009, 1.0}, {0, 1, 0}}, {{0.0009, 0.0009, 1.0}, {0, 1, 0}},
        {{0.0, 0.0, -1.0}, {0, -1, 0}},     {{0.002, 0.0, 1.0}, {0, -1, 0}},  {{0.0, 0.002, 1.0}, {1, 0, 0}},
        {{0.0005, 0.002, -1.0}, {0.97, -0.24, 0}},
    };
    for (const auto& c : cases) {
        const TubeMesh tube = napravi_cilindar({0, 0, 0}, c.p2, RADIUS);
        ASSERT_EQ(tube.vertices.size(), 32u);
        const Point3 n1 = tube.vertices[0] / RADIUS;
        EXPECT_LT(norm(n1 - c.n1), 0.01) << c.p2.x << " " << c.p2.y << " " << c.p2.z;
    }
}

// Ring point i of the first end, written out component by component in the
// evaluation order that makes the file reproducible.
Point3 reference_ring_point(const Point3& p1, const Point3& p2, double r, int segments, int i) {
    const double vx = p2.x - p1.x, vy = p2.y - p1.y, vz = p2.z - p1.z;
    const double len = std::sqrt((vx * vx + vy * vy) + vz * vz);
    const double ax = vx / len, ay = vy / len, az = vz / len;
    const bool vertical = std::fabs(ax) < 0.001 && std::fabs(ay) < 0.001;
    const double ox = vertical ? 1.0 : 0.0, oy = 0.0, oz = vertical ? 0.0 : 1.0;
    double n1x = ay * oz - az * oy, n1y = az * ox - ax * oz, n1z = ax * oy - ay * ox;
    const double l1 = std::sqrt((n1x * n1x + n1y * n1y) + n1z * n1z);
    n1x /= l1, n1y /= l1, n1z /= l1;
    double n2x = ay * n1z - az * n1y, n2y = az * n1x - ax * n1z, n2z = ax * n1y - ay * n1x;
    const double l2 = std::sqrt((n2x * n2x + n2y * n2y) + n2z * n2z);
    n2x /= l2, n2y /= l2, n2z /= l2;
    const double theta = (2.0 * 3.141592653589793 * i) / segments;
    const double c = std::cos(theta), s = std::sin(theta);
    return {p1.x + r * (c * n1x + s * n2x), p1.y + r * (c * n1y + s * n2y), p1.z + r * (c * n1z + s * n2z)};
}

TEST(Tubes, RingPointsAreReproducibleToTheLastBit) {
    const struct {
        Point3 p1, p2;
        int segments;
    } cases[] = {{{0.1, 0.2, 0.3}, {1.7, -2.9, 4.1}, 16},
                 {{3.3, -0.7, 2.2}, {3.3001, -0.6999, 7.0}, 16},
                 {{-1.25, 4.5, 2.0}, {0.6, 1.1, 2.9}, 7},
                 {{0.3, 0.6, 0.9}, {0.35, 2.0, -0.4}, 12},
                 {{0.0, 0.0, 0.0}, {-4.257549753850958, 3.373138881741319, -2.9564250305262574}, 16}};
    for (const auto& c : cases) {
        const TubeMesh tube = napravi_cilindar(c.p1, c.p2, 0.03, c.segments);
        ASSERT_EQ(tube.vertices.size(), 2u * c.segments);
        for (int i = 0; i < c.segments; ++i) {
            EXPECT_EQ(tube.vertices[i], reference_ring_point(c.p1, c.p2, 0.03, c.segments, i))
                << c.segments << " " << i;
        }
    }
}

TEST(Tubes, EveryTubeIsAnOpenOutwardCylinderAroundItsEdge) {
    const struct {
        Point3 p1, p2;
        int segments;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 16},       {{1, 2, 3}, {1, 2, -4}, 16},      {{0, 0, 0}, {1, 0, 0}, 16},
        {{3.5, -1, 2}, {2, 0.25, 4}, 16}, {{0, 0, 0}, {1e-7, 0, 0}, 16},    {{-2, 5, 1}, {-2.0001, 5, 7}, 16},
        {{0, 0, 0}, {1, 1, 1}, 3},        {{0, 0, 0}, {0, 2, 0}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.segments) + " sides, to " + std::to_string(c.p2.x) + " " +
                     std::to_string(c.p2.y) + " " + std::to_string(c.p2.z));
        const double r = 0.25;
        const TubeMesh tube = napravi_cilindar(c.p1, c.p2, r, c.segments);
        const std::size_t s = static_cast<std::size_t>(c.segments);
        ASSERT_EQ(tube.vertices.size(), 2 * s);
        ASSERT_EQ(tube.triangles.size(), 2 * s);
        const Point3 v = c.p2 - c.p1;
        for (std::size_t i = 0; i < s; ++i) {
            const Point3 a = tube.vertices[i];
            const Point3 b = tube.vertices[s + i];
            EXPECT_NEAR(distance_from_line(a, c.p1, c.p2), r, 1e-12);
            // Ring point i of the second end is that of the first moved along the edge.
            EXPECT_NEAR(norm((b - a) - v), 0.0, 1e-12);
            // The ring around p1 lies in the plane through p1 across the edge.
            EXPECT_NEAR(dot(a - c.p1, v), 0.0, 1e-12);
            const std::size_t next = (i + 1) % s;
            EXPECT_EQ(tube.triangles[2 * i], (TubeTriangle{i, next, next + s}));
            EXPECT_EQ(tube.triangles[2 * i + 1], (TubeTriangle{i, next + s, i + s}));
        }
        // Right-hand normals point away from the edge's line.
        for (const TubeTriangle& t : tube.triangles) {
            const Point3 p = tube.vertices[t[0]], q = tube.vertices[t[1]], w = tube.vertices[t[2]];
            const Point3 normal = cross(q - p, w - p);
            const Point3 centre = (1.0 / 3.0) * ((p + q) + w);
            const Point3 axis = v / norm(v);
            const Point3 outward = (centre - c.p1) - dot(centre - c.p1, axis) * axis;
            EXPECT_GT(dot(normal, outward), 0.0);
        }
    }
}

TEST(Tubes, ShortEdgesGetNoTube) {
    const struct {
        Point3 p2;
        std::size_t vertices;
    } cases[] = {{{0, 0, 0}, 0}, {{5e-9, 0, 0}, 0}, {{0, 0, -9.9e-9}, 0}, {{2e-8, 0, 0}, 32}, {{0, 3e-8, 0}, 32}};
    for (const auto& c : cases) {
        const TubeMesh tube = napravi_cilindar({0, 0, 0}, c.p2, RADIUS);
        EXPECT_EQ(tube.vertices.size(), c.vertices) << c.p2.x << " " << c.p2.y << " " << c.p2.z;
        EXPECT_EQ(tube.triangles.size(), c.vertices);
    }
    EXPECT_TRUE(napravi_cilindar({0, 0, 0}, {1, 0, 0}, RADIUS, 0).vertices.empty());
}

}  // namespace
}  // namespace sarvel
