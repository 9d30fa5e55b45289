/*
 * Takes an OBJ wireframe through its cleaning: records are parsed into vertices and raw edges,
 * close vertices are merged, edges are renumbered to the merged vertices, and crossing edges are
 * thinned out. Most tests check one step on small inputs whose results can be worked out by hand;
 * the last one writes a dome to a temporary file and runs the steps in order. The order matters,
 * because the merge map renumbers the edges, and crossing removal reads the edges as indices into
 * the merged vertices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/file_io.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "support/test_support.h"
#include "surface/cleaning.h"

namespace sarvel {
namespace {

using RawEdge = std::array<std::int64_t, 2>;
using Edges = std::vector<MergedEdge>;

// The first lines precede the vertices, so indices cannot be checked as they are read. A polyline
// gives one edge per neighbouring pair, each index lowered by one: 1 2 3 becomes 0-1 and 1-2. A
// line with fewer than two indices gives no edge.
TEST(ParseObj, ReadsExactlyThreeCoordinatesAndWholePolylines) {
    testing::TempDir dir;
    const std::string path = dir.file("w.obj");
    testing::spit(path, "# wire\nl 1 2 3\nl 5\nl\nv 0 0 0\nv 1e-05 -2.5 3\nl -1 0 9\nvn 0 0 1\nV 9 9 9\n");
    const ObjWireframe w = parse_obj_obj2stl(path);
    EXPECT_EQ(w.vertices, (std::vector<Point3>{{0, 0, 0}, {1e-05, -2.5, 3}}));
    // Raw indices are kept as read, unchecked.
    EXPECT_EQ(w.edges, (std::vector<RawEdge>{{0, 1}, {1, 2}, {-2, -1}, {-1, 8}}));
}

TEST(ParseObj, BadRecordsFailNamingTheFile) {
    testing::TempDir dir;
    const std::string path = dir.file("w.obj");
    // Too few, too many and non-numeric coordinates, then an index with a slash and a fractional
    // index.
    for (const char* text : {"v 1 2\n", "v 1 2 3 4\n", "v 1 2 z\n", "v 0 0 0\nv 1 1 1\nl 1/1 2\n", "l 1 2.5\n"}) {
        testing::spit(path, text);
        try {
            parse_obj_obj2stl(path);
            ADD_FAILURE() << text << ": no failure";
        } catch (const ObjError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(parse_obj_obj2stl(dir.file("missing.obj")), FileError);
}

TEST(Deduplicate, FirstFitInVertexOrder) {
    const struct {
        const char* name;
        std::vector<Point3> raw;
        std::vector<Point3> verts;
        std::vector<std::size_t> idx_map;
    } cases[] = {
        {"not transitive", {{0, 0, 0}, {0.06, 0, 0}, {0.12, 0, 0}}, {{0, 0, 0}, {0.12, 0, 0}}, {0, 0, 1}},
        {"earliest, not nearest", {{0, 0, 0}, {0.11, 0, 0}, {0.08, 0, 0}}, {{0, 0, 0}, {0.11, 0, 0}}, {0, 1, 0}},
        {"exactly 0.1 apart", {{0, 0, 0}, {0.1, 0, 0}}, {{0, 0, 0}, {0.1, 0, 0}}, {0, 1}},
        {"just inside in 3d", {{1, 1, 1}, {1.05, 1.05, 1.05}, {1, 1, 1}}, {{1, 1, 1}}, {0, 0, 0}},
        {"first coordinates kept", {{5, 5, 5}, {0, 0, 0}, {5.01, 5, 5}, {0.02, 0, 0}}, {{5, 5, 5}, {0, 0, 0}},
         {0, 1, 0, 1}},
        {"empty", {}, {}, {}},
    };
    for (const auto& c : cases) {
        for (const auto& result :
             {deduplicate_vertices_obj2stl(c.raw), deduplicate_vertices_obj2stl_exhaustive(c.raw)}) {
            EXPECT_EQ(result.verts, c.verts) << c.name;
            EXPECT_EQ(result.idx_map, c.idx_map) << c.name;
        }
    }
    // The distance is a parameter.
    EXPECT_EQ(deduplicate_vertices_obj2stl({{0, 0, 0}, {0.5, 0, 0}}, 1.0).verts.size(), 1u);
}

// The map sends vertices 0 and 1 to 0, 2 to 1 and 3 to 2. Raw 0-1 becomes 0-0 and is dropped, as
// is 2-2, while 1-2 and 0-2 both become 0-1 and both stay. Direction is kept too: 3-2 gives 2-1.
TEST(Remap, DropsCollapsedEdgesAndKeepsRepeats) {
    const std::vector<std::size_t> idx_map = {0, 0, 1, 2};
    const std::vector<RawEdge> raw = {{0, 1}, {1, 2}, {2, 3}, {3, 2}, {0, 2}, {2, 2}};
    EXPECT_EQ(remap_edges_obj2stl(raw, idx_map), (Edges{{0, 1}, {1, 2}, {2, 1}, {0, 1}}));
    EXPECT_TRUE(remap_edges_obj2stl({}, {}).empty());
}

// The bad edge is second in the list and the message must say linija 2, so edges are counted from
// one. With three map entries, 3 is the first index past the end.
TEST(Remap, IndexNamingNoVertexFails) {
    const std::vector<std::size_t> idx_map = {0, 1, 2};
    // OBJ index 0 (raw -1), a negative OBJ index and one above the vertex count.
    for (const RawEdge bad : {RawEdge{0, -1}, RawEdge{-3, 1}, RawEdge{2, 3}}) {
        try {
            remap_edges_obj2stl({{0, 1}, bad}, idx_map, "w.obj");
            ADD_FAILURE() << bad[0] << " " << bad[1] << ": no failure";
        } catch (const ObjError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("w.obj"), std::string::npos) << what;
            EXPECT_NE(what.find("linija 2"), std::string::npos) << what;
        }
    }
}

// Segments cross when their closest points lie within both and are less than the tolerance apart;
// exactly 1e-05 is not enough. Closeness alone does not do: a closest point 1e-06 beyond an end
// gives false.
TEST(SegmentsIntersect, ClosestApproachWithinBothSegments) {
    const struct {
        const char* name;
        Point3 p1, p2, q1, q2;
        bool crosses;
    } cases[] = {
        {"9e-06 apart", {0, 0, 0}, {2, 0, 0}, {1, -1, 9e-06}, {1, 1, 9e-06}, true},
        {"2e-05 apart", {0, 0, 0}, {2, 0, 0}, {1, -1, 2e-05}, {1, 1, 2e-05}, false},
        {"exactly 1e-05 apart", {0, 0, 0}, {2, 0, 0}, {1, -1, 1e-05}, {1, 1, 1e-05}, false},
        {"T junction", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, true},
        {"end on end, no shared index", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, true},
        {"collinear overlap is parallel", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false},
        {"parallel apart", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, false},
        {"closest beyond an end", {0, 0, 0}, {1, 0, 0}, {1.000001, -1, 0}, {1.000001, 1, 0}, false},
        {"skew, far apart", {0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, false},
        // Tiny segments: |denom| below the absolute threshold counts as parallel.
        {"tiny crossing", {0, 0, 0}, {1e-4, 0, 0}, {5e-5, -5e-5, 0}, {5e-5, 5e-5, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(segments_intersect(c.p1, c.p2, c.q1, c.q2), c.crosses) << c.name;
        // Neither the order of the segments nor the direction of each may change the answer.
        EXPECT_EQ(segments_intersect(c.q2, c.q1, c.p2, c.p1), c.crosses) << c.name << " swapped";
    }
    EXPECT_TRUE(segments_intersect({0, 0, 0}, {2, 0, 0}, {1, -1, 0.5}, {1, 1, 0.5}, 1.0));
}

// The angle ignores direction and the sign of the climb: 3, 4, -10 has a horizontal length of 5,
// hence atan(10 / 5). A segment of zero length counts as vertical.
TEST(VerticalAngle, ElevationOfTheSegment) {
    const double half_pi = std::numbers::pi / 2;
    const struct {
        Point3 p1, p2;
        double angle;
    } cases[] = {
        {{0, 0, 0}, {2, 0, 0}, 0.0},
        {{1, -1, -1}, {1, 1, 1}, std::atan(1.0)},
        {{1, 1, 1}, {1, -1, -1}, std::atan(1.0)},
        {{0, 0, 0}, {3, 4, -10}, std::atan(2.0)},
        {{0, 0, 0}, {0, 0, 1}, half_pi},
        {{0, 0, 5}, {0, 0, -1}, half_pi},
        {{1, 2, 3}, {1, 2, 3}, half_pi},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vertical_angle(c.p1, c.p2), c.angle) << c.p2.x << " " << c.p2.y << " " << c.p2.z;
    }
}

// Merged vertices with edges listed by position; gives the surviving positions.
std::vector<std::size_t> surviving(const std::vector<std::pair<Point3, Point3>>& segments) {
    std::vector<Point3> vertices;
    Edges edges;
    for (const auto& [a, b] : segments) {
        vertices.push_back(a);
        vertices.push_back(b);
        edges.push_back({vertices.size() - 2, vertices.size() - 1});
    }
    const Edges kept = remove_crossing_edges_keep_horizontal_obj2stl(edges, vertices);
    EXPECT_EQ(kept, remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices));
    std::vector<std::size_t> positions;
    // Segment k owns vertices 2k and 2k + 1, so halving the first index gives its position back:
    // edge 4-5 is segment 2.
    for (const MergedEdge& e : kept) positions.push_back(e[0] / 2);
    return positions;
}

// A removed edge no longer removes others, so order decides. The 45 degree slope crosses both
// other edges, which do not cross each other. If the horizontal removes it first, the steeper edge
// survives; if it meets the steeper edge first, it removes that one and then falls to the
// horizontal itself.
TEST(CrossingRemoval, FlatterEdgeStaysGreedyInOrder) {
    const std::pair<Point3, Point3> horizontal = {{0, 0, 0}, {2, 0, 0}};
    const std::pair<Point3, Point3> slope45 = {{1, -1, -1}, {1, 1, 1}};
    const std::pair<Point3, Point3> steeper = {{0.9, 0.5, -0.5}, {1.1, 0.5, 1.5}};
    const std::pair<Point3, Point3> vertical = {{1, 0, -1}, {1, 0, 1}};
    const std::pair<Point3, Point3> stem = {{1, 0, 0}, {1, 1, 0}};
    const std::pair<Point3, Point3> overlap = {{1, 0, 0}, {3, 0, 0}};
    const struct {
        const char* name;
        std::vector<std::pair<Point3, Point3>> segments;
        std::vector<std::size_t> kept;
    } cases[] = {
        {"horizontal first", {horizontal, slope45}, {0}},
        {"horizontal second", {slope45, horizontal}, {1}},
        {"T junction, equal angles: later removed", {horizontal, stem}, {0}},
        {"T junction reversed", {stem, horizontal}, {0}},
        {"vertical loses to a steep edge", {vertical, {{1, -1, -5}, {1, 1, 5}}}, {1}},
        {"collinear overlap stays", {horizontal, overlap}, {0, 1}},
        {"order e0 e1 e2", {horizontal, slope45, steeper}, {0, 2}},
        {"order e1 e2 e0", {slope45, steeper, horizontal}, {2}},
        {"a loser stops comparing at once", {slope45, horizontal, steeper}, {1, 2}},
        {"no crossing", {horizontal, {{0, 1, 0}, {2, 1, 1}}}, {0, 1}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(surviving(c.segments), c.kept) << c.name;
}

TEST(CrossingRemoval, EdgesSharingAnEndAreNeverTested) {
    // Both edges run along the x axis from vertex 0 and overlap, yet share vertex 0.
    const std::vector<Point3> vertices = {{0, 0, 0}, {2, 0, 0}, {1, 0, 1e-6}, {1, 0, 0}, {1, 1, 0}};
    // Repeats of 0-1 stay because they share its vertices. The stem touches the same line through
    // a vertex of its own, so it is tested.
    const Edges edges = {{0, 1}, {0, 2}, {1, 0}, {0, 1}, {3, 4}, {4, 3}};
    // Only the stem crosses edge 0 (a T junction); its repeat is removed by edge 0 as well.
    EXPECT_EQ(remove_crossing_edges_keep_horizontal_obj2stl(edges, vertices), (Edges{{0, 1}, {0, 2}, {1, 0}, {0, 1}}));
    EXPECT_THROW(remove_crossing_edges_keep_horizontal_obj2stl({{0, 5}}, vertices), std::out_of_range);
}

// The default dome: 192 vertices, 360 lines.
ObjWireframe default_dome(const testing::TempDir& dir) {
    const SpiralFamily r = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const SpiralFamily l = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    const std::string path = dir.file("dome.obj");
    // Going through a real file covers the writer and the reader together.
    generate_wireframe_from_intersections_cut(path, r, l, find_intersections(r, l, 0.02).second, 2.0);
    return parse_obj_obj2stl(path);
}

// Merging turns 192 vertices into 85, and 360 - 336 = 24 lines collapse because both their ends
// land on one merged vertex. Crossing removal must then leave the list unchanged, order included.
TEST(Cleaning, DefaultDomeCounts) {
    testing::TempDir dir;
    const ObjWireframe raw = default_dome(dir);
    ASSERT_EQ(raw.vertices.size(), 192u);
    ASSERT_EQ(raw.edges.size(), 360u);
    const DeduplicatedVertices merged = deduplicate_vertices_obj2stl(raw.vertices);
    EXPECT_EQ(merged.verts.size(), 85u);
    for (std::size_t i = 0; i < merged.verts.size(); ++i) {
        for (std::size_t j = i + 1; j < merged.verts.size(); ++j) {
            // A vertex is kept only when no earlier kept one is closer than 0.1, so this holds for
            // each pair.
            EXPECT_GE(norm(merged.verts[i] - merged.verts[j]), 0.1) << i << " " << j;
        }
    }
    const Edges mapped = remap_edges_obj2stl(raw.edges, merged.idx_map);
    EXPECT_EQ(mapped.size(), 336u);
    EXPECT_EQ(remove_crossing_edges_keep_horizontal_obj2stl(mapped, merged.verts), mapped);
}

}  // namespace
}  // namespace sarvel
