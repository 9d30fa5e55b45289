/*
 * Tests the numbers behind the colour modes: the mapping from a value to a colour, the smallest
 * angle of each triangle with the range over them, and the merging of triangle types whose side
 * lengths nearly agree. Colours and simple triangles are checked against fixed values. Merging is
 * checked first on a small table and then against a slow search written out in the test. Labels
 * and parts count from 1 throughout.
 */
#include "view/colour_modes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace sarvel::view {
namespace {

bool same(const Rgb& a, const Rgb& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
// Weighted by how bright each primary looks. The weights add up to 1000, so the result is in
// thousandths and stays a whole number, which lets neighbours be compared without rounding. The
// low end (68, 1, 84) gives 30495.
int brightness(const Rgb& c) { return (c.red * 299 + c.green * 587) + c.blue * 114; }

TEST(ScaleColor, EndsMiddleClampAndUndefined) {
    const Rgb low = scale_color(10, 10, 50);
    const Rgb high = scale_color(50, 10, 50);
    EXPECT_TRUE(same(low, Rgb{68, 1, 84}));
    EXPECT_TRUE(same(high, Rgb{253, 231, 37}));
    EXPECT_TRUE(same(scale_color(30, 10, 50), Rgb{33, 145, 140}));
    // Half way between the first two stops.
    EXPECT_TRUE(same(scale_color(15, 10, 50), Rgb{64, 42, 112}));
    EXPECT_TRUE(same(scale_color(-5, 10, 50), low));
    EXPECT_TRUE(same(scale_color(500, 10, 50), high));
    // A range of zero width gives no position along the ramp, so the middle colour stands in and
    // nothing is divided by zero.
    EXPECT_TRUE(same(scale_color(7, 7, 7), Rgb{33, 145, 140}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(same(scale_color(nan, 0, 1), Rgb{128, 128, 128}));
    // An undefined bound gives the same grey as an undefined value.
    EXPECT_TRUE(same(scale_color(0.5, nan, 1), Rgb{128, 128, 128}));
}

TEST(ScaleColor, BrightnessRisesAlongTheScale) {
    // The ramp reads in grey too: a larger value is never darker.
    int previous = -1;
    // The 201 samples step through the ramp in order. Equal neighbours pass, since rounding to
    // whole colour parts can make two of them the same.
    for (int v = 0; v <= 200; ++v) {
        const int b = brightness(scale_color(v, 0, 200));
        EXPECT_GE(b, previous) << v;
        previous = b;
    }
}

TEST(SmallestAngles, KnownTrianglesAndRange) {
    const Triangle equilateral{Point3f{0, 0, 0}, Point3f{2, 0, 0}, Point3f{1, std::sqrt(3.0f), 0}};
    const Triangle right_isosceles{Point3f{0, 0, 0}, Point3f{1, 0, 0}, Point3f{0, 1, 0}};
    const Triangle pythagorean{Point3f{0, 0, 0}, Point3f{4, 0, 0}, Point3f{0, 3, 0}};
    // Two corners at one spot: the angle at the third is 0, the others undefined.
    const Triangle degenerate{Point3f{1, 1, 1}, Point3f{1, 1, 1}, Point3f{2, 2, 2}};
    const Triangle point{Point3f{1, 1, 1}, Point3f{1, 1, 1}, Point3f{1, 1, 1}};
    // The point comes before the degenerate triangle, so a[3] is the undefined angle and a[4] the
    // zero one.
    const auto a = smallest_angles({equilateral, right_isosceles, pythagorean, point, degenerate});
    ASSERT_EQ(a.size(), 5u);
    EXPECT_NEAR(a[0], 60.0, 1e-4);
    EXPECT_NEAR(a[1], 45.0, 1e-4);
    EXPECT_NEAR(a[2], std::atan2(3.0, 4.0) * 180 / 3.141592653589793, 1e-4);
    EXPECT_TRUE(std::isnan(a[3]));
    EXPECT_EQ(a[4], 0.0);
    // The NaN in a[3] is skipped; the range runs from the degenerate triangle's 0 to the
    // equilateral one's 60.
    const ValueRange r = value_range(a);
    EXPECT_EQ(r.low, 0.0);
    EXPECT_EQ(r.high, a[0]);
    EXPECT_EQ(value_range({a[0], a[1], a[3]}).low, a[1]);
    EXPECT_EQ(value_range({}).low, 0.0);
}

// Builds a grouping by hand: key i becomes type i + 1, and each entry of labels stands for one
// triangle of area 0.5, so the statistics agree with the labels.
TriangleGrouping grouping_of(const std::vector<std::array<float, 3>>& keys, const std::vector<int>& labels) {
    TriangleGrouping g;
    for (std::size_t i = 0; i < keys.size(); ++i) g.groups.push_back({TypeKey{keys[i], {}}, static_cast<int>(i) + 1});
    g.labels = labels;
    for (int t : labels) {
        g.group_stats[t].count += 1;
        g.group_stats[t].area += 0.5;
    }
    return g;
}

TEST(MergeTypesByLength, TableOfTolerances) {
    // Against type 1, the largest differences are 0.0005 for type 2, 0.002 for type 3 and 0.0009
    // for type 4. At a tolerance of 0.001 only type 3 therefore opens a second part, and the
    // labels 1, 2, 3, 4, 2, 1 become 1, 1, 2, 1, 1, 1.
    const auto g = grouping_of({{1.0f, 1.0f, 1.0f}, {1.0005f, 1.0f, 1.0f}, {1.002f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0009f}},
                               {1, 2, 3, 4, 2, 1});
    struct Case {
        double tol;
        std::vector<int> labels;
        std::size_t parts;
    };
    for (const Case& c : {Case{0.0, {1, 2, 3, 4, 2, 1}, 4}, Case{0.001, {1, 1, 2, 1, 1, 1}, 2},
                          Case{0.01, {1, 1, 1, 1, 1, 1}, 1}}) {
        const TriangleGrouping parts = merge_types_by_length(g, c.tol);
        EXPECT_EQ(parts.labels, c.labels) << c.tol;
        EXPECT_EQ(parts.groups.size(), c.parts) << c.tol;
        std::int64_t total = 0;
        for (const auto& [part, stats] : parts.group_stats) total += stats.count;
        // Merging may move triangles between parts but must not lose or double one.
        EXPECT_EQ(total, 6) << c.tol;
    }
    EXPECT_EQ(merge_types_by_length(g, 0.001).group_stats.at(1).count, 5);
    EXPECT_THROW(merge_types_by_length(g, -1.0), std::invalid_argument);
    EXPECT_THROW(merge_types_by_length(g, std::numeric_limits<double>::infinity()), std::invalid_argument);
}

TEST(MergeTypesByLength, AgreesWithPlainSearchOverEveryPart) {
    // The bucketed search against the definition: each type joins the first
    // part opened whose first type is within tol on all three lengths.
    std::mt19937 gen(7);
    // Steps of 0.0001 up to 40 spread each length over 0.004, so the tolerances below range from
    // hardly any merging to a great deal.
    std::uniform_int_distribution<int> step(0, 40);
    std::vector<std::array<float, 3>> keys;
    std::vector<int> labels;
    for (int i = 0; i < 400; ++i) {
        keys.push_back({1.0f + 0.0001f * step(gen), 1.5f + 0.0001f * step(gen), 2.0f + 0.0001f * step(gen)});
        labels.push_back(i + 1);
    }
    // Comparisons with NaN are false, so this type matches no part and must open its own.
    keys.push_back({std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f});
    labels.push_back(401);
    for (double tol : {0.0, 0.0005, 0.001, 0.003}) {
        const TriangleGrouping parts = merge_types_by_length(grouping_of(keys, labels), tol);
        // Holds the index of the key that opened each part. Later members are not compared
        // against, so a chain of near neighbours cannot stretch a part beyond the tolerance.
        std::vector<std::size_t> firsts;
        std::vector<int> expected;
        for (const auto& k : keys) {
            std::size_t p = 0;
            for (; p < firsts.size(); ++p) {
                bool near = true;
                for (int c = 0; c < 3; ++c) near = near && std::fabs(double(keys[firsts[p]][c]) - double(k[c])) <= tol;
                if (near) break;
            }
            // The address difference gives the key's index only because k is a reference into
            // keys; a copy would break it.
            if (p == firsts.size()) firsts.push_back(static_cast<std::size_t>(&k - keys.data()));
            // If no part matched, p is the old size of firsts, which is the index of the part just
            // opened.
            expected.push_back(static_cast<int>(p) + 1);
        }
        EXPECT_EQ(parts.labels, expected) << tol;
    }
}

}  // namespace
}  // namespace sarvel::view
