/*
 * Tests the two status texts: the dome summary, counted by summarize and worded by summary_line,
 * and the line for a single triangle.
 */
#include "view/view_text.h"

#include <gtest/gtest.h>

namespace sarvel::view {
namespace {

TEST(ViewText, SummaryCountsDistinctEdgesAndHeightAboveTheCut) {
    const std::vector<Point3> vertices = {{0, 0, 2}, {1, 0, 2}, {0, 1, 4.25}, {1, 1, 3}};
    // An edge two lattice lines ran along is listed twice, once reversed here.
    const std::vector<MergedEdge> edges = {{0, 1}, {1, 2}, {2, 0}, {1, 0}, {2, 3}, {3, 2}};
    const DomeSummary s = summarize(vertices, edges, 1, 1, 2.0);
    EXPECT_EQ(s.points, 4u);
    // Six entries name four edges: 0-1 and 2-3 are each listed in both directions.
    EXPECT_EQ(s.edges, 4u);
    EXPECT_DOUBLE_EQ(s.height, 2.25);
    EXPECT_EQ(summary_line(s), "Tačaka: 4 · ivica: 4 · trouglova: 1 · tipova: 1 · visina iznad ravni preseka: 2.250 m");
    // Without vertices the height is 0, not the cut's level taken from nothing.
    EXPECT_EQ(summarize({}, {}, 0, 0, 2.0).height, 0.0);
    EXPECT_EQ(summary_line({312, 467, 156, 40, 3.0 - 1e-12}),
              "Tačaka: 312 · ivica: 467 · trouglova: 156 · tipova: 40 · visina iznad ravni preseka: 3.000 m");
}

TEST(ViewText, TriangleStatusGivesNumberTypeLengthsAndAngles) {
    const Triangle right{Point3f{0, 0, 1}, Point3f{4, 0, 1}, Point3f{0, 3, 1}};
    // Index 6 is shown as number 7, while the type is printed unchanged. Sides come out ascending,
    // though corner order gives 4, 5, 3.
    EXPECT_EQ(triangle_status(6, 3, right),
              "Trougao 7 (tip 3) · stranice: 3.0 m, 4.0 m, 5.0 m · uglovi: 36.8699°, 53.1301°, 90.0°");
}

}  // namespace
}  // namespace sarvel::view
