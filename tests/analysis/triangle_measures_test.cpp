#include <gtest/gtest.h>

#include <cmath>

#include "analysis/triangle_measures.h"

namespace sarvel {
namespace {

const Triangle kRight345 = {{{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}};

TEST(TriangleMeasures, ThreeFourFiveTriangle) {
    EXPECT_EQ(side_lengths(kRight345), (std::array<float, 3>{3.0f, 4.0f, 5.0f}));
    // Single-precision cosines 9/15 and 16/20; double cosines would give 53.13010235415599.
    EXPECT_EQ(angles(kRight345), (std::array<double, 3>{36.86989650747915, 53.13010064660867, 90.0}));
    EXPECT_EQ(triangle_area(kRight345), 6.0);
}

TEST(TriangleMeasures, DegenerateTriangles) {
    // Collinear corners: cosines of exactly 1 and -1.
    const Triangle collinear = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}};
    EXPECT_EQ(side_lengths(collinear), (std::array<float, 3>{1.0f, 1.0f, 2.0f}));
    EXPECT_EQ(angles(collinear), (std::array<double, 3>{0.0, 0.0, 180.0}));
    EXPECT_EQ(triangle_area(collinear), 0.0);

    // Nearly collinear corners whose single-precision lengths make Heron's product negative.
    const Triangle flat = {{{0, 0, 0}, {0.7516286373138428f, 0.17345277965068817f, 0.17345277965068817f},
                            {1.3f, 0.3f, 0.3f}}};
    EXPECT_EQ(triangle_area(flat), 0.0);

    // Two coincident corners: a zero side, the angles at its ends undefined (sorted last).
    const Triangle coincident = {{{1, 2, 3}, {1, 2, 3}, {4, 6, 3}}};
    EXPECT_EQ(side_lengths(coincident), (std::array<float, 3>{0.0f, 5.0f, 5.0f}));
    const auto a = angles(coincident);
    EXPECT_EQ(a[0], 0.0);
    EXPECT_TRUE(std::isnan(a[1]));
    EXPECT_TRUE(std::isnan(a[2]));
    EXPECT_EQ(triangle_area(coincident), 0.0);
}

TEST(TriangleMeasures, AngleClampsARoundedCosineAboveOne) {
    // For this vector the single-precision cosine of u with itself is 1.0000001.
    const Point3f u = {0.7f, 0.1f, 1.1f};
    EXPECT_EQ(angle(u, u), 0.0);
    EXPECT_EQ(angle(u, {-u.x, -u.y, -u.z}), 180.0);
    EXPECT_TRUE(std::isnan(angle({0, 0, 0}, u)));
}

TEST(NormalizeTuple, SinglePrecisionRoundsTheSingleProduct) {
    const struct {
        float in, out;
    } cases[] = {
        {3.0f, 3.0f},
        {1.23456f, 1.2346f},
        // x * 1e4 rounds to 10001.5f in single precision, then to the even 10002;
        // the exact value 10001.4996... (or a double product) would give 1.0001.
        {1.00015f, 1.0002f},
        {1.00045f, 1.0004f},
        {0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const auto got = normalize_tuple(std::array<float, 3>{c.in, 2.0f, c.in});
        EXPECT_EQ(got, (std::array<float, 3>{c.out, 2.0f, c.out})) << c.in;
    }
    EXPECT_TRUE(std::isnan(normalize_tuple(std::array<float, 3>{NAN, 0, 0})[0]));
}

TEST(NormalizeTuple, DoubleRoundsTheExactValue) {
    const struct {
        double in, out;
    } cases[] = {
        {36.86989650747915, 36.8699},
        {53.13010064660867, 53.1301},
        {90.0, 90.0},
        // Exact ties go to the even multiple.
        {0.03125, 0.0312},
        {0.09375, 0.0938},
        // The doubles nearest these decimals lie just off the tie; x * 1e4 in
        // double lands on the tie and would round the other way.
        {0.00025, 0.0003},
        {0.00035, 0.0003},
        {36.86905, 36.8691},
        {36.86915, 36.8691},
    };
    for (const auto& c : cases) {
        const auto got = normalize_tuple(std::array<double, 3>{c.in, 1.0, c.in});
        EXPECT_EQ(got, (std::array<double, 3>{c.out, 1.0, c.out})) << c.in;
    }
    const auto special = normalize_tuple(std::array<double, 3>{NAN, INFINITY, 1e300});
    EXPECT_TRUE(std::isnan(special[0]));
    EXPECT_EQ(special[1], INFINITY);
    EXPECT_EQ(special[2], 1e300);
}

}  // namespace
}  // namespace sarvel
