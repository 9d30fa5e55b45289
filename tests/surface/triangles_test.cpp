/*
 * Checks the steps from merged edges to outward-facing triangles on inputs small enough to work
 * out by hand. Edges become a neighbour graph, the graph yields index triples, and the triples are
 * then wound so that their normals point away from the mean of all vertices. Orientation exists
 * for corner points and for indices, and the last test holds the two to the same result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "surface/triangles.h"

namespace sarvel {
namespace {

using Triples = std::vector<TriangleIndices>;

TEST(Graph, SymmetricSortedWithoutRepeats) {
    // The graph has a slot for each vertex up to the highest one joined to another, here 5, so
    // vertices 2 and 4 get empty lists. A self-edge adds no neighbour and no slot: {4, 4} alone
    // gives an empty graph.
    const Graph g = build_graph_obj2stl({{3, 1}, {1, 3}, {1, 3}, {0, 3}, {2, 2}, {5, 3}});
    EXPECT_EQ(g, (Graph{{3}, {3}, {}, {0, 1, 5}, {}, {3}}));
    EXPECT_TRUE(build_graph_obj2stl({}).empty());
    EXPECT_TRUE(build_graph_obj2stl({{4, 4}}).empty());
}

TEST(FindTriangles, EveryTriangleOnceInAscendingOrder) {
    const struct {
        const char* name;
        std::vector<MergedEdge> edges;
        Triples triangles;
    } cases[] = {
        {"complete graph on four", {{3, 2}, {0, 1}, {2, 0}, {1, 3}, {0, 3}, {2, 1}},
         {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}},
        {"duplicates and reversals", {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 0}, {0, 2}, {0, 1}}, {{0, 1, 2}}},
        {"open path", {{0, 1}, {1, 2}, {2, 3}}, {}},
        {"square with one diagonal", {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}}, {{0, 1, 2}, {0, 2, 3}}},
        {"fan found from a high vertex", {{9, 4}, {9, 7}, {4, 7}, {9, 2}, {2, 4}}, {{2, 4, 9}, {4, 7, 9}}},
        {"no edges", {}, {}},
    };
    // The expected order is ascending within a triple and from triple to triple, whatever the
    // order or direction of the edges.
    for (const auto& c : cases) EXPECT_EQ(find_triangles_obj2stl(build_graph_obj2stl(c.edges)), c.triangles) << c.name;
}

TEST(Centroid, MeanOfAllVertices) {
    EXPECT_EQ(get_centroid_obj2stl({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 5}}), (Point3{0.25, 0.25, 1.25}));
    // Floating-point sums depend on their order, so the expected value adds the vertices from
    // first to last, just as the exact comparison needs.
    EXPECT_EQ(get_centroid_obj2stl({{0.1, 0.2, 0.3}, {0.7, 0.2, 0.3}, {0.4, 0.5, 0.6}}),
              (Point3{((0.1 + 0.7) + 0.4) / 3, ((0.2 + 0.2) + 0.5) / 3, ((0.3 + 0.3) + 0.6) / 3}));
    // With no vertices there is nothing to divide by; the result must be finite, but its value is
    // left open.
    const Point3 none = get_centroid_obj2stl({});
    EXPECT_TRUE(std::isfinite(none.x) && std::isfinite(none.y) && std::isfinite(none.z));
}

TEST(Orientation, NormalPointsAwayFromTheCentroid) {
    const Point3 p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0}, p3{0, 0, 1};
    EXPECT_EQ(compute_normal_obj2stl(p0, p1, p2), (Point3{0, 0, 1}));
    EXPECT_EQ(compute_normal_obj2stl(p0, p2, p1), (Point3{0, 0, -1}));
    const SurfaceTriangle base{p0, p1, p2};
    // With the unused vertex at z = 5 the centroid is (0.25, 0.25, 1.25). The base has normal (0,
    // 0, 1) and its centre at z = 0, so the dot product is -1.25 and the last two corners swap. At
    // z = -5 it is +1.25 and the order stays. A zero product, as for the flat square or a triangle
    // without area, also keeps the order.
    const struct {
        const char* name;
        std::vector<SurfaceTriangle> triangles;
        std::vector<Point3> vertices;
        std::vector<SurfaceTriangle> oriented;
    } cases[] = {
        {"centre on the centroid", {base}, {p0, p1, p2}, {base}},
        {"unused vertex above", {base}, {p0, p1, p2, {0, 0, 5}}, {{p0, p2, p1}}},
        {"unused vertex below", {base}, {p0, p1, p2, {0, 0, -5}}, {base}},
        {"zero area", {{p0, p1, {2, 0, 0}}}, {p0, p1, {2, 0, 0}, {0, 0, 5}}, {{p0, p1, {2, 0, 0}}}},
        {"tetrahedron",
         {{p0, p1, p2}, {p0, p1, p3}, {p0, p2, p3}, {p1, p2, p3}},
         {p0, p1, p2, p3},
         {{p0, p2, p1}, {p0, p1, p3}, {p0, p3, p2}, {p1, p2, p3}}},
        {"flat square", {{p0, p1, {1, 1, 0}}, {p0, {1, 1, 0}, p2}}, {p0, p1, {1, 1, 0}, p2},
         {{p0, p1, {1, 1, 0}}, {p0, {1, 1, 0}, p2}}},
        {"no triangles, no vertices", {}, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ensure_outward_normals_obj2stl(c.triangles, c.vertices), c.oriented) << c.name;
}

TEST(Orientation, IndexTriplesTurnLikeTheirCorners) {
    // The tetrahedron and a flat pair with an apex above: every triple that
    // ensure_outward_normals_obj2stl turns is turned on indices too.
    const std::vector<Point3> vertices{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0.5, 0.5, 3}};
    const std::vector<TriangleIndices> triples{{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}, {1, 2, 4}, {0, 4, 5}};
    std::vector<SurfaceTriangle> corners;
    for (const auto& [a, b, c] : triples) corners.push_back({vertices[a], vertices[b], vertices[c]});
    const std::vector<SurfaceTriangle> expected = ensure_outward_normals_obj2stl(corners, vertices);
    const std::vector<TriangleIndices> oriented = orient_outward_obj2stl(triples, vertices);
    ASSERT_EQ(oriented.size(), triples.size());
    int turned = 0;
    for (std::size_t i = 0; i < triples.size(); ++i) {
        const auto& [a, b, c] = oriented[i];
        EXPECT_EQ((SurfaceTriangle{vertices[a], vertices[b], vertices[c]}), expected[i]) << i;
        turned += oriented[i] != triples[i];
    }
    // Guards against a comparison in which nothing turns. The centroid lies at z = 4/6, above the
    // first triple, so at least that one must be turned.
    EXPECT_GT(turned, 0);
}

}  // namespace
}  // namespace sarvel
