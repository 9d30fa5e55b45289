/*
 * Checks that find_intersections gives the same result as find_intersections_exhaustive: equal
 * keys in equal order, equal right and left members, and points equal bit for bit. The input comes
 * from generated domes, seeded random clouds and hand-written non-finite points, and all of it
 * goes through expect_same, which runs both searches on one pair of families.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "dome/spirals.h"

namespace sarvel {
namespace {

// Keys are compared as a sequence, so the same pairs found in another order fail too. A failed
// ASSERT leaves only this helper, and the caller goes on with its next case.
void expect_same(const SpiralFamily& right, const SpiralFamily& left, double tol, const std::string& what) {
    const auto fast = find_intersections(right, left, tol);
    const auto plain = find_intersections_exhaustive(right, left, tol);
    ASSERT_EQ(fast.second.keys, plain.second.keys) << what;
    ASSERT_EQ(fast.second.right, plain.second.right) << what;
    ASSERT_EQ(fast.second.left, plain.second.left) << what;
    ASSERT_EQ(fast.first.size(), plain.first.size()) << what;
    for (std::size_t g = 0; g < fast.first.size(); ++g) {
        const Point3 &a = fast.first[g], &b = plain.first[g];
        // Bytes are compared, not values: a NaN coordinate matches itself, and 0.0 differs from
        // -0.0.
        ASSERT_TRUE(std::memcmp(&a, &b, sizeof a) == 0) << what;
    }
}

TEST(IntersectionIndex, SameAsExhaustiveOnDomes) {
    const struct {
        std::int64_t n, segs;
        double a, b, h, cx, cy, tol;
    } cases[] = {
        {12, 12, 4, 4, 5, 3, 0, 0.02},     {2, 2, 1, 1, 1, 0, 0, 0.02},      {1, 12, 4, 4, 5, 3, 0, 0.02},
        {12, 12, 4, 4, 5, 3, 0, -0.02},    {7, 13, 3, 5, 2, -1, 2, 0.05},    {30, 30, 4, 4, 5, 3, 0, 0.02},
        {12, 12, 4, 4, 5, 3, 0, 0.5},      {12, 12, 4, 4, 5, 3, 0, 100.0},   {12, 12, 4, 4, 5, 3, 0, 1e-300},
        {12, 12, 4, 4, 5, 3, 0, 1e200},    {12, 12, 1e9, 1e9, 5, 3, 0, 1e-9}, {9, 24, -4, 4, -5, 0, 0, 0.3},
        {40, 17, 4, 4, 5, 3, 0, 0.7},      {12, 12, 0, 0, 0, 0, 0, 0.02},
        {3000, 1, 4, 4, 5, 3, 0, 0.02},    {500, 3, 4, 4, 5, 3, 0, 0.5},  // crowds of coinciding points
    };
    for (const auto& c : cases) {
        const auto r = generate_spiral_ellipse(c.n, c.segs, c.a, c.b, c.h, 1, {c.cx, c.cy});
        const auto l = generate_spiral_ellipse(c.n, c.segs, c.a, c.b, c.h, -1, {c.cx, c.cy});
        expect_same(r, l, c.tol, "n=" + std::to_string(c.n) + " segs=" + std::to_string(c.segs) +
                                     " tol=" + std::to_string(c.tol));
    }
}

// Random clouds with near-tie distances: points placed at exactly tol, just
// below and just above it from earlier points, duplicates and far outliers.
TEST(IntersectionIndex, SameAsExhaustiveOnRandomCloudsWithNearTies) {
    std::mt19937_64 gen(2024);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int round = 0; round < 300; ++round) {
        // The cycles of 3 and 5 meet in all 15 ways, 20 rounds each; round 1, for one, takes tol
        // 1e-05 with scale 1e-3.
        const double tol = (round % 3 == 0) ? 0.1 : (round % 3 == 1 ? 1e-05 : 0.02);
        const double scale = (round % 5 == 0) ? 1e6 : (round % 5 == 1 ? 1e-3 : 2.0);
        std::vector<Point3> base;
        const int count = 5 + static_cast<int>(gen() % 60);
        for (int k = 0; k < count; ++k) {
            const int kind = static_cast<int>(gen() % 6);
            if (kind == 0 || base.empty()) {
                base.push_back({unit(gen) * scale, unit(gen) * scale, unit(gen) * scale});
            } else {
                const Point3 p = base[gen() % base.size()];
                // Kind 1 steps by tol itself, kind 2 by the next double below it, the others by
                // the next above; kinds 4 and 5 then overwrite the point. At scale 1e6 the sum is
                // rounded, so the real distance can differ slightly from the step.
                const double step = kind == 1 ? tol : std::nextafter(tol, kind == 2 ? 0.0 : 1.0);
                const int axis = static_cast<int>(gen() % 3);
                Point3 q = p;
                (axis == 0 ? q.x : axis == 1 ? q.y : q.z) += (gen() % 2 ? step : -step);
                if (kind == 4) q = p;
                if (kind == 5) q = {p.x + unit(gen) * tol, p.y + unit(gen) * tol, p.z};
                base.push_back(q);
            }
        }
        SpiralFamily right(3), left(2);
        // A point and the one it was derived from are a candidate pair only when the draws put
        // them in opposite families; k merely spreads the points over the spirals.
        for (std::size_t k = 0; k < base.size(); ++k) (gen() % 2 ? right[k % 3] : left[k % 2]).push_back(base[k]);
        expect_same(right, left, tol, "round " + std::to_string(round));
        expect_same(left, right, tol, "round " + std::to_string(round) + " swapped");
    }
}

TEST(IntersectionIndex, NonFiniteCoordinatesAndTolerances) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SpiralFamily right = {{{0, 0, 0}, {inf, 0, 0}, {nan, 1, 1}, {1, 1, 1}, {-inf, -inf, 0}}};
    const SpiralFamily left = {{{inf, 0, 0}, {0.001, 0, 0}, {nan, nan, nan}, {1, 1, 1.001}, {1e308, 0, 0}}};
    for (double tol : {0.01, 0.0, -0.01, nan, inf, 1e155, 1e-160, 5.0}) {
        expect_same(right, left, tol, "tol " + std::to_string(tol));
    }
}

}  // namespace
}  // namespace sarvel
