/*
 * Checks how triangles are sorted into types by their rounded side lengths and angles. Small
 * hand-made triangles first fix what makes two keys equal, then how grouping numbers the types,
 * adds up their counts and areas, and treats empty or undefined input. A larger random sample is
 * then compared with a slow linear search over the same keys, so that test relies on type_key
 * being right and examines only the grouping. The last test covers the check that labels fit a
 * given number of triangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/type_grouping.h"

namespace sarvel {
namespace {

Triangle tri(Point3f a, Point3f b, Point3f c) { return {a, b, c}; }

const Triangle kRight345 = tri({0, 0, 0}, {3, 0, 0}, {0, 4, 0});

TEST(TypeKey, ThreeFourFiveKeyIsSharedByReorderingsAndMirrorImage) {
    const TypeKey expected = {{3.0f, 4.0f, 5.0f}, {36.8699, 53.1301, 90.0}};
    const Triangle same_type[] = {
        kRight345,
        tri({0, 0, 0}, {0, 4, 0}, {3, 0, 0}),    // A, C, B
        tri({3, 0, 0}, {0, 4, 0}, {0, 0, 0}),    // B, C, A
        tri({0, 0, 0}, {-3, 0, 0}, {0, 4, 0}),   // mirrored
        tri({10, 20, 7}, {10, 20, 10}, {14, 20, 7}),  // moved and turned into another plane
    };
    for (const Triangle& t : same_type) {
        EXPECT_EQ(type_key(t), expected) << t[1].x << " " << t[1].y << " " << t[1].z;
    }
    // Same rounded angles, other lengths: another key.
    EXPECT_FALSE(type_key(tri({0, 0, 0}, {6, 0, 0}, {0, 8, 0})) == expected);
}

TEST(GroupTriangles, NumbersTypesInOrderOfFirstAppearance) {
    const Triangle x1 = kRight345;
    const Triangle y = tri({0, 0, 0}, {6, 0, 0}, {0, 8, 0});
    // Sides 3, 4 and 5 again, moved and with the corners in another order, so it must rejoin type
    // 1 even though type 2 has appeared in between.
    const Triangle x2 = tri({5, 5, 5}, {5, 9, 5}, {8, 5, 5});
    const Triangle z = tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const TriangleGrouping g = group_triangles({x1, y, x2, z});

    EXPECT_EQ(g.labels, (std::vector<int>{1, 2, 1, 3}));
    ASSERT_EQ(g.group_stats.size(), 3u);
    EXPECT_EQ(g.group_stats.at(1).count, 2);
    // Two triangles of area 6 add up to 12; the area is a total for the type, not the area of one
    // member.
    EXPECT_EQ(g.group_stats.at(1).area, 12.0);
    EXPECT_EQ(g.group_stats.at(2).count, 1);
    EXPECT_EQ(g.group_stats.at(2).area, 24.0);
    EXPECT_EQ(g.group_stats.at(3).area, triangle_area(z));
    ASSERT_EQ(g.groups.size(), 3u);
    EXPECT_EQ(g.groups[0].type_number, 1);
    EXPECT_EQ(g.groups[0].key, type_key(x1));
    EXPECT_EQ(g.groups[1].type_number, 2);
    EXPECT_EQ(g.groups[1].key, type_key(y));
    EXPECT_EQ(g.groups[2].type_number, 3);
    EXPECT_EQ(g.groups[2].key, type_key(z));
}

TEST(GroupTriangles, EmptyInputGivesNothing) {
    const TriangleGrouping g = group_triangles({});
    EXPECT_TRUE(g.labels.empty());
    EXPECT_TRUE(g.group_stats.empty());
    EXPECT_TRUE(g.groups.empty());
}

TEST(GroupTriangles, UndefinedMeasuresMakeATypeOfTheirOwn) {
    const Triangle coincident = tri({1, 2, 3}, {1, 2, 3}, {4, 6, 3});
    const TypeKey key = type_key(coincident);
    // The zero side leaves two angles NaN, and NaN is unequal even to itself, so the key cannot
    // match its own copy.
    EXPECT_FALSE(key == key);

    const TriangleGrouping g = group_triangles({coincident, kRight345, coincident, kRight345});
    // The second coincident triangle opens type 3 instead of rejoining type 1, while the repeated
    // right triangle still finds type 2.
    EXPECT_EQ(g.labels, (std::vector<int>{1, 2, 3, 2}));
    EXPECT_EQ(g.group_stats.at(1).count, 1);
    EXPECT_EQ(g.group_stats.at(1).area, 0.0);
    EXPECT_EQ(g.group_stats.at(3).count, 1);
    EXPECT_EQ(g.group_stats.at(2).count, 2);
    EXPECT_EQ(g.groups.size(), 3u);
}

// Thousands of triangles drawn from a few hundred shapes, each placed with its
// corners rotated and sometimes mirrored, grouped exactly as a plain search
// for the first equal key would group them.
TEST(GroupTriangles, AgreesWithAPlainSearchForTheFirstEqualKey) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> coord(-40, 40);
    std::vector<Triangle> shapes;
    for (int i = 0; i < 300; ++i) {
        shapes.push_back(tri({0, 0, 0}, {static_cast<float>(coord(gen)), static_cast<float>(coord(gen)), 0},
                             {static_cast<float>(coord(gen)), static_cast<float>(coord(gen)), 0}));
    }
    std::vector<Triangle> triangles;
    std::uniform_int_distribution<std::size_t> pick(0, shapes.size() - 1);
    for (int i = 0; i < 3000; ++i) {
        Triangle t = shapes[pick(gen)];
        const float dx = static_cast<float>(coord(gen));
        const bool mirror = (i % 3) == 0;
        for (Point3f& p : t) {
            if (mirror) p.x = -p.x;
            // Whole-number shifts of this size are exact in single precision, so moving a shape
            // does not disturb its lengths or its key.
            p.x += dx;
            p.z += 5.0f;
        }
        std::rotate(t.begin(), t.begin() + i % 3, t.end());
        triangles.push_back(t);
    }

    // The reference result: a type's number is its key's position in this list plus one, so the
    // first key gets 1.
    std::vector<TypeKey> seen;
    std::vector<int> expected;
    for (const Triangle& t : triangles) {
        const TypeKey key = type_key(t);
        const auto it = std::find(seen.begin(), seen.end(), key);
        if (it == seen.end()) {
            seen.push_back(key);
            expected.push_back(static_cast<int>(seen.size()));
        } else {
            expected.push_back(static_cast<int>(it - seen.begin()) + 1);
        }
    }

    const TriangleGrouping g = group_triangles(triangles);
    EXPECT_EQ(g.labels, expected);
    EXPECT_EQ(g.groups.size(), seen.size());
    // Guards against a sample with so few distinct types that agreement would prove little.
    EXPECT_GT(seen.size(), 100u);
    std::int64_t total = 0;
    for (const auto& [type, stats] : g.group_stats) total += stats.count;
    EXPECT_EQ(total, 3000);
}

TEST(CheckTriangleLabels, RejectsLabelsThatDoNotFit) {
    EXPECT_NO_THROW(check_triangle_labels(2, {1, 1}));
    EXPECT_THROW(check_triangle_labels(2, {1}), std::invalid_argument);
    // Type numbers start at 1, so a label of 0 is refused even though the number of labels is
    // right.
    EXPECT_THROW(check_triangle_labels(2, {1, 0}), std::invalid_argument);
}

}  // namespace
}  // namespace sarvel
