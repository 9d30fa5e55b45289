/*
 * Checks that type numbers travel in the attribute word of the STL facets, first through a written
 * and re-read file and then directly on the facet list for the limits of the range.
 */
#include <gtest/gtest.h>

#include "analysis/labeled_stl.h"
#include "common/file_io.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

TEST(LabeledStl, AttributeWordsHoldTheTypeNumbers) {
    testing::TempDir dir;
    const std::vector<Triangle> triangles = {{Point3f{0, 0, 0}, Point3f{3, 0, 0}, Point3f{0, 4, 0}},
                                             {Point3f{0.1f, 0.2f, 0.3f}, Point3f{1, 0, 0}, Point3f{0, 1, 0}},
                                             {Point3f{0, 0, 0}, Point3f{6, 0, 0}, Point3f{0, 8, 0}}};
    // 65535 is the largest value that 16 bits can hold.
    const std::vector<int> labels = {1, 65535, 2};
    const std::string path = dir.file("kupola_labeled.stl");
    export_labeled_stl(triangles, labels, path);

    const std::vector<StlFacet> back = read_stl(path);
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < back.size(); ++i) {
        // STL stores 32-bit floats, so even 0.1f must return unchanged.
        EXPECT_EQ(back[i].corners, triangles[i]) << i;
        EXPECT_EQ(back[i].attribute, labels[i]) << i;
    }
}

TEST(LabeledStl, TypeNumbersBeyondSixteenBitsAreWrittenAsZero) {
    const std::vector<Triangle> one = {{Point3f{0, 0, 0}, Point3f{1, 0, 0}, Point3f{0, 1, 0}}};
    // 65536 would need a seventeenth bit.
    EXPECT_EQ(labeled_facets(one, {65536})[0].attribute, 0);
    EXPECT_EQ(labeled_facets(one, {65535})[0].attribute, 65535);
    EXPECT_THROW(labeled_facets(one, {}), std::invalid_argument);
    // Empty input with no labels is consistent and gives no facets, unlike the mismatch above.
    EXPECT_TRUE(labeled_facets({}, {}).empty());
}

}  // namespace
}  // namespace sarvel
