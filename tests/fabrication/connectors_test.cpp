#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fabrication/connectors.h"

namespace sarvel {
namespace {

constexpr double kExact = 1e-12;

void expect_near(const Point3& a, const Point3& b, double tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(ConnectorAxes, NormalsAreWeightedByTheAngleAtTheVertex) {
    // At the origin: a right angle in the floor (normal +z) and a 30 degree
    // corner in the wall x = 0 (normal +x). Weights 90 and 30 give (1, 0, 3);
    // an unweighted mean would give (1, 0, 1).
    const std::vector<Point3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, std::sqrt(3.0), 1}, {5, 5, 5}};
    const std::vector<TriangleIndices> t = {{0, 1, 2}, {0, 2, 3}};
    const std::vector<Point3> axes = vertex_axes(v, t);
    ASSERT_EQ(axes.size(), v.size());
    expect_near(axes[0], Point3{1, 0, 3} / std::sqrt(10.0), kExact, "weighted axis");
    expect_near(axes[1], Point3{0, 0, 1}, kExact, "one triangle");
    // A vertex in no triangle points away from the centroid of all vertices.
    const Point3 centroid = Point3{6, 6 + std::sqrt(3.0), 6} / 5.0;
    expect_near(axes[4], (v[4] - centroid) / norm(v[4] - centroid), kExact, "no triangle");
    EXPECT_THROW(vertex_axes(v, {{0, 1, 9}}), std::out_of_range);
}

TEST(ConnectorAngles, BendIsPositiveBelowTheTangentPlaneAndNeverMinusZero) {
    const Point3 up{0, 0, 1};
    const struct {
        Point3 other;
        double bend;
    } cases[] = {
        {{1, 0, -1}, 45.0}, {{0, 2, 2}, -45.0}, {{0, -3, 0}, 0.0}, {{0, 0, -4}, 90.0}, {{1, 0, -std::sqrt(3.0)}, 60.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(bend_angle({0, 0, 0}, c.other, up), c.bend, kExact);
    EXPECT_FALSE(std::signbit(bend_angle({0, 0, 0}, {0, -3, 0}, up)));
    EXPECT_NEAR(angle_between({1, 0, 0}, {1, 1, 0}), 45.0, kExact);
    EXPECT_NEAR(angle_between({1, 0, 0}, {-1, 0, 0}), 180.0, kExact);
    EXPECT_EQ(angle_between({0, 0, 0}, {1, 0, 0}), 0.0);
}

TEST(ConnectorAngles, StrutsGoCounterClockwiseSeenFromTheAxisTip) {
    // Azimuths 0, 200, 90 and 300 degrees, struts dipping below the plane.
    std::vector<Point3> d;
    for (double deg : {0.0, 200.0, 90.0, 300.0}) {
        const double r = deg * M_PI / 180.0;
        d.push_back({2 * std::cos(r), 2 * std::sin(r), -0.7});
    }
    const AroundAxis up = order_around_axis({0, 0, 1}, d);
    EXPECT_EQ(up.order, (std::vector<std::size_t>{0, 2, 1, 3}));
    const double expected_up[] = {90, 110, 100, 60};
    ASSERT_EQ(up.gaps.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(up.gaps[i], expected_up[i], 1e-9) << i;

    // Seen from below the same struts run the other way round.
    const AroundAxis down = order_around_axis({0, 0, -1}, d);
    EXPECT_EQ(down.order, (std::vector<std::size_t>{0, 3, 1, 2}));
    const double expected_down[] = {60, 100, 110, 90};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(down.gaps[i], expected_down[i], 1e-9) << i;

    const AroundAxis one = order_around_axis({0, 0, 1}, {{0, 0, -1}});
    EXPECT_EQ(one.order, (std::vector<std::size_t>{0}));
    EXPECT_EQ(one.gaps, (std::vector<double>{360.0}));
    EXPECT_TRUE(order_around_axis({0, 0, 1}, {}).gaps.empty());
}

TEST(ConnectorKinds, RotationsMatchMirrorImagesDoNotUnlessSymmetric) {
    using Cycles = std::vector<std::vector<double>>;
    struct Case {
        const char* name;
        Cycles cycles;
        double tol;
        std::vector<std::size_t> kinds;
        std::vector<std::size_t> rotation;
    };
    const Case cases[] = {
        {"rotations of one hub", {{100, 120, 140}, {120, 140, 100}, {140, 100, 120}}, 0.0, {0, 0, 0}, {0, 2, 1}},
        // (100, 140, 120) is (100, 120, 140) read the other way round: a mirror
        // hub, which cannot be made by turning the first one over.
        {"mirror image is another kind", {{100, 120, 140}, {100, 140, 120}}, 0.5, {0, 1}, {0, 0}},
        {"a symmetric hub is its own mirror", {{90, 135, 135}, {135, 135, 90}}, 0.0, {0, 0}, {0, 2}},
        {"within the tolerance", {{100, 120, 140}, {120.4, 139.6, 100}}, 0.5, {0, 0}, {0, 2}},
        {"beyond the tolerance", {{100, 120, 140}, {120.6, 139.4, 100}}, 0.5, {0, 1}, {0, 2}},
        {"valence tells kinds apart", {{120, 120, 120}, {90, 90, 90, 90}, {120, 120, 120}}, 50.0, {0, 1, 0},
         {0, 0, 0}},
        // The canonical start is the smallest rotation (89.6, 90, 90.4, 90); of
        // the four rotations of the second hub within 1 degree of it, the
        // closest starts at 3 (largest differences 0.5, 0.6, 0.4, 0.3).
        {"closest rotation", {{90, 90.4, 90, 89.6}, {90, 90.2, 89.9, 89.9}}, 1.0, {0, 0}, {3, 3}},
    };
    for (const Case& c : cases) {
        for (const bool indexed : {true, false}) {
            const CycleKinds k = indexed ? group_angle_cycles(c.cycles, c.tol)
                                         : group_angle_cycles_exhaustive(c.cycles, c.tol);
            EXPECT_EQ(k.kind_of, c.kinds) << c.name << (indexed ? " (indexed)" : " (exhaustive)");
            EXPECT_EQ(k.rotation, c.rotation) << c.name << (indexed ? " (indexed)" : " (exhaustive)");
        }
    }
    EXPECT_THROW(group_angle_cycles({{360}}, -1.0), std::invalid_argument);
    EXPECT_THROW(group_angle_cycles_exhaustive({{360}}, std::nan("")), std::invalid_argument);
}

TEST(ConnectorKinds, IndexedGroupingEqualsTheExhaustiveOne) {
    // Noisy, rotated and mirrored copies of a few hubs, so that many cycles sit
    // near bucket edges and near the tolerance.
    std::mt19937 rng(11);
    const std::vector<std::vector<double>> bases = {
        {60, 60, 60, 60, 60, 60}, {50, 70, 55, 65, 60, 60}, {90, 90, 90, 90}, {30, 150, 40, 140}, {100, 120, 140}};
    std::uniform_int_distribution<std::size_t> pick(0, bases.size() - 1);
    std::uniform_real_distribution<double> noise(-1.5, 1.5);
    std::uniform_int_distribution<int> coin(0, 1);
    std::vector<std::vector<double>> cycles;
    for (int i = 0; i < 3000; ++i) {
        std::vector<double> c = bases[pick(rng)];
        if (coin(rng)) std::reverse(c.begin(), c.end());
        std::rotate(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(rng() % c.size()), c.end());
        for (double& a : c) a += noise(rng);
        cycles.push_back(c);
    }
    for (double tol : {0.0, 0.1, 0.5, 1.0, 2.0, 400.0}) {
        const CycleKinds fast = group_angle_cycles(cycles, tol);
        const CycleKinds slow = group_angle_cycles_exhaustive(cycles, tol);
        EXPECT_EQ(fast.kind_of, slow.kind_of) << "tol " << tol;
        EXPECT_EQ(fast.rotation, slow.rotation) << "tol " << tol;
        EXPECT_EQ(fast.first, slow.first) << "tol " << tol;
        if (tol == 400.0) {
            EXPECT_EQ(fast.first.size(), 3u);  // one kind per valence: 6, 4 and 3
        }
    }
}

}  // namespace
}  // namespace sarvel
