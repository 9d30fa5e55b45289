/*
 * Pins down how the two spiral families are generated and how find_intersections numbers the
 * points that lie close to a point of the other family. The generator is checked exactly against
 * its formula. The numbering is checked against key lists, where a key is side, spiral and point,
 * and its place in the list is its number. The last tests compare the search with
 * find_intersections_exhaustive, in order as well as content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "dome/spirals.h"

namespace sarvel {
namespace {

// The families differ only in the direction given to the generator. They share one type, so
// swapping the two initialisers in make_dome would still compile and show up only as changed keys.
struct Dome {
    SpiralFamily right;
    SpiralFamily left;
};

Dome make_dome(std::int64_t n, std::int64_t segs, double a = 4.0, double b = 4.0, double h = 5.0,
               std::pair<double, double> c = {3.0, 0.0}) {
    return {generate_spiral_ellipse(n, segs, a, b, h, 1, c), generate_spiral_ellipse(n, segs, a, b, h, -1, c)};
}

std::vector<PointKey> keys_of(const Dome& d, double tol) { return find_intersections(d.right, d.left, tol).second.keys; }

TEST(Spirals, PointFormulaAndShape) {
    const SpiralFamily r = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    ASSERT_EQ(r.size(), 12u);
    for (const auto& s : r) ASSERT_EQ(s.size(), 13u);
    const double pi = 3.141592653589793;
    // Spiral 2, point 3, written out in the order of operations.
    const double beta = (2.0 * pi * 2.0) / 12.0, alpha = (pi * 3.0) / 12.0, s = std::sin(alpha), t = alpha / pi;
    // Exact equality needs the generator's own grouping, because regrouped products may round
    // differently. Here alpha is a quarter of pi and t about 0.25, so z is about 1.25 and x about
    // 3.48.
    EXPECT_EQ(r[2][3].x, (4.0 * std::sin(alpha + beta)) * s + 3.0 * t);
    EXPECT_EQ(r[2][3].y, (4.0 * std::cos(alpha + beta)) * s + 0.0 * t);
    EXPECT_EQ(r[2][3].z, t * 5.0);
    // At point 0 alpha is 0, so both the radius and the shift towards the centre vanish and all
    // spirals start in one place.
    for (const auto& sp : r) EXPECT_EQ(sp[0], (Point3{0, 0, 0}));
}

TEST(Spirals, EveryDirectionOtherThanOneIsTheLeftFamily) {
    const auto left = generate_spiral_ellipse(5, 7, 2.0, 3.0, 4.0, -1, {1.0, 2.0});
    for (int direction : {0, 2, -5}) {
        const auto other = generate_spiral_ellipse(5, 7, 2.0, 3.0, 4.0, direction, {1.0, 2.0});
        ASSERT_EQ(other.size(), left.size());
        for (std::size_t i = 0; i < left.size(); ++i) EXPECT_EQ(other[i], left[i]);
    }
}

TEST(Spirals, DegenerateCounts) {
    // Zero segments throw only when there is a spiral to compute: with zero spirals the next line
    // gets an empty family. A negative segment count gives spirals without points instead of
    // throwing.
    EXPECT_THROW(generate_spiral_ellipse(12, 0, 4, 4, 5, 1), std::domain_error);
    EXPECT_TRUE(generate_spiral_ellipse(0, 0, 4, 4, 5, 1).empty());
    EXPECT_TRUE(generate_spiral_ellipse(-3, 12, 4, 4, 5, 1).empty());
    const auto no_points = generate_spiral_ellipse(3, -2, 4, 4, 5, 1);
    ASSERT_EQ(no_points.size(), 3u);
    EXPECT_TRUE(no_points[0].empty());
    EXPECT_TRUE(find_intersections(no_points, no_points, 0.02).second.keys.empty());
}

TEST(Intersections, DefaultsNumberAllPointsInDiscoveryOrder) {
    const Dome d = make_dome(12, 12);
    std::vector<PointKey> expected;
    // Left spiral 0 starts where all 12 right spirals start, so its key is followed at once by
    // theirs: 13 numbers.
    expected.push_back({'L', 0, 0});
    for (int k = 0; k < 12; ++k) expected.push_back({'R', k, 0});
    for (int j = 1; j <= 11; ++j) {
        expected.push_back({'L', 0, j});
        // Left spiral i meets right spiral (i - j) mod 12 at point j. C++ gives a negative
        // remainder for a negative number, hence the added 12: for i = 0 and j = 3, -3 + 12 gives
        // 9.
        expected.push_back({'R', ((-j) % 12 + 12) % 12, j});
    }
    expected.push_back({'L', 0, 12});
    for (int k = 0; k < 12; ++k) expected.push_back({'R', k, 12});
    // The right ends already have numbers, so each later left spiral adds 1 + 2 * 11 + 1 = 24
    // keys. Spiral 0 gave 13 + 22 + 13 = 48, and 48 + 11 * 24 = 312, which is all 2 * 12 * 13
    // points.
    for (int i = 1; i <= 11; ++i) {
        expected.push_back({'L', i, 0});
        for (int j = 1; j <= 11; ++j) {
            expected.push_back({'L', i, j});
            expected.push_back({'R', ((i - j) % 12 + 12) % 12, j});
        }
        expected.push_back({'L', i, 12});
    }
    ASSERT_EQ(expected.size(), 312u);
    const auto [points, index_map] = find_intersections(d.right, d.left, 0.02);
    EXPECT_EQ(index_map.keys, expected);
    ASSERT_EQ(points.size(), 312u);
    for (std::size_t g = 0; g < expected.size(); ++g) {
        const PointKey& k = expected[g];
        EXPECT_EQ(find_index(index_map, k), static_cast<std::int64_t>(g));
        const auto& fam = k.side == 'R' ? d.right : d.left;
        // Close points are not merged: each number keeps the coordinates of its own point.
        EXPECT_EQ(points[g], fam[k.spiral][k.point]);
    }
}

TEST(Intersections, SmallExamples) {
    const Dome two = make_dome(2, 2, 1.0, 1.0, 1.0, {0.0, 0.0});
    EXPECT_EQ(keys_of(two, 0.02), (std::vector<PointKey>{{'L', 0, 0}, {'R', 0, 0}, {'R', 1, 0}, {'L', 0, 1},
                                                          {'R', 1, 1}, {'L', 0, 2}, {'R', 0, 2}, {'R', 1, 2},
                                                          {'L', 1, 0}, {'L', 1, 1}, {'R', 0, 1}, {'L', 1, 2}}));
    // With one spiral a side the two run apart between their ends, so only points 0 and 12 pair
    // up.
    const Dome one = make_dome(1, 12);
    EXPECT_EQ(keys_of(one, 0.02), (std::vector<PointKey>{{'L', 0, 0}, {'R', 0, 0}, {'L', 0, 12}, {'R', 0, 12}}));
}

TEST(Intersections, ToleranceSignZeroAndNan) {
    const Dome d = make_dome(12, 12);
    EXPECT_EQ(keys_of(d, -0.02), keys_of(d, 0.02));
    // The starts coincide, at distance 0, and still do not pair, so a distance equal to this
    // tolerance is not close enough.
    EXPECT_TRUE(keys_of(d, 0.0).empty());
    EXPECT_TRUE(keys_of(d, std::nan("")).empty());
    EXPECT_FALSE(find_index(find_intersections(d.right, d.left, 0.0).second, {'L', 0, 0}).has_value());
}

TEST(Intersections, RightPointKeepsIndexOfFirstCloseLeftPoint) {
    // Two left points both close to one right point: the right point is
    // numbered with the first of them and keeps that number.
    const SpiralFamily right = {{{0, 0, 0}}};
    const SpiralFamily left = {{{0.001, 0, 0}, {-0.001, 0, 0}}};
    const IndexMap m = find_intersections(right, left, 0.01).second;
    EXPECT_EQ(m.keys, (std::vector<PointKey>{{'L', 0, 0}, {'R', 0, 0}, {'L', 0, 1}}));
}

// The grid-indexed pairing against the exhaustive one.
void expect_same(const SpiralFamily& right, const SpiralFamily& left, double tol, const std::string& what) {
    const auto fast = find_intersections(right, left, tol);
    const auto plain = find_intersections_exhaustive(right, left, tol);
    ASSERT_EQ(fast.second.keys, plain.second.keys) << what;
    ASSERT_EQ(fast.second.right, plain.second.right) << what;
    ASSERT_EQ(fast.second.left, plain.second.left) << what;
    ASSERT_EQ(fast.first.size(), plain.first.size()) << what;
    for (std::size_t g = 0; g < fast.first.size(); ++g) {
        const Point3 &a = fast.first[g], &b = plain.first[g];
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
    // With 1 segment a spiral is just its two ends, at alpha 0 and pi, where the radius is close
    // to zero: 3000 spirals crowd the 6000 points of a family into two places.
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
                const double step = kind == 1 ? tol : std::nextafter(tol, kind == 2 ? 0.0 : 1.0);
                const int axis = static_cast<int>(gen() % 3);
                Point3 q = p;
                (axis == 0 ? q.x : axis == 1 ? q.y : q.z) += (gen() % 2 ? step : -step);
                if (kind == 4) q = p;
                // The offsets in x and y can each come near tol, so the distance runs up to about
                // 1.41 * tol and falls on either side of it.
                if (kind == 5) q = {p.x + unit(gen) * tol, p.y + unit(gen) * tol, p.z};
                base.push_back(q);
            }
        }
        SpiralFamily right(3), left(2);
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
    // The square of 1e155 is beyond the double range and that of 1e-160 is subnormal, so squared
    // distances would be tested at both extremes. Two points at x = inf differ by inf - inf, which
    // is NaN.
    for (double tol : {0.01, 0.0, -0.01, nan, inf, 1e155, 1e-160, 5.0}) {
        expect_same(right, left, tol, "tol " + std::to_string(tol));
    }
}

}  // namespace
}  // namespace sarvel
