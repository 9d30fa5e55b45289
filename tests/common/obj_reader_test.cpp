#include <gtest/gtest.h>

#include "common/obj_reader.h"

namespace sarvel {
namespace {

using Edge = std::array<std::int64_t, 2>;

ObjWireframe parse(const std::string& text, VertexFields v = VertexFields::exactly_three,
                   LineRecords l = LineRecords::whole_polyline) {
    return parse_obj_text(text, "t.obj", v, l);
}

TEST(ObjReader, ReadsRecordsWithAnyLineEnd) {
    for (const char* text : {"v 1 2 3\nv 4 5 6\nl 1 2\n", "v 1 2 3\r\nv 4 5 6\r\nl 1 2\r\n", "v 1 2 3\rv 4 5 6\rl 1 2",
                             "l 1 2\nv 1 2 3\nv 4 5 6\n"}) {
        const ObjWireframe w = parse(text);
        ASSERT_EQ(w.vertices.size(), 2u) << text;
        EXPECT_EQ(w.vertices[1], (Point3{4, 5, 6}));
        ASSERT_EQ(w.edges.size(), 1u);
        EXPECT_EQ(w.edges[0], (Edge{0, 1}));
    }
}

TEST(ObjReader, SkipsEverythingThatIsNotAVertexOrLineRecord) {
    const ObjWireframe w = parse(
        "# comment\n\nV 1 2 3\n v 1 2 3\nv\t1 2 3\nvn 0 0 1\nf 1 2 3\nL 1 2\n l 1 2\nl\t1 2\no x\nv  7 8 9 \n");
    ASSERT_EQ(w.vertices.size(), 1u);
    EXPECT_EQ(w.vertices[0], (Point3{7, 8, 9}));
    EXPECT_TRUE(w.edges.empty());
}

TEST(ObjReader, PolylineAndFirstSegmentPolicies) {
    const std::string text = "v 0 0 0\nl 1 2 3\nl 5\nl 4 4\n";
    EXPECT_EQ(parse(text).edges, (std::vector<Edge>{{0, 1}, {1, 2}, {3, 3}}));
    EXPECT_EQ(parse(text.substr(0, 16), VertexFields::exactly_three, LineRecords::first_segment).edges,
              (std::vector<Edge>{{0, 1}}));
    EXPECT_THROW(parse("l 5\n", VertexFields::exactly_three, LineRecords::first_segment), ObjError);
    // Extra fields of a first-segment record are not read at all.
    EXPECT_EQ(parse("l 1 2 x\n", VertexFields::exactly_three, LineRecords::first_segment).edges.size(), 1u);
    EXPECT_THROW(parse("l 1 2 x\n"), ObjError);
    EXPECT_THROW(parse("l 1 -9223372036854775808\n", VertexFields::exactly_three, LineRecords::first_segment),
                 ObjError);
    EXPECT_EQ(parse("l 9223372036854775807 1\n").edges, (std::vector<Edge>{{9223372036854775806, 0}}));
}

TEST(ObjReader, VertexFieldPolicies) {
    EXPECT_THROW(parse("v 1 2 3 1\n"), ObjError);
    EXPECT_EQ(parse("v 1 2 3 1\n", VertexFields::at_least_three).vertices.size(), 1u);
    EXPECT_THROW(parse("v 1 2\n", VertexFields::at_least_three), ObjError);
    EXPECT_THROW(parse("v 1 2\n"), ObjError);
}

TEST(ObjReader, FailuresNameFileLineAndText) {
    const std::pair<const char*, const char*> cases[] = {
        {"v 1 2 3\nv 1 x 3\n", "red 2"},
        {"v 1 2 3\nl 1/1 2\n", "1/1"},
        {"v 1 2 3\nl 1 2.0\n", "2.0"},
        {"v 1,5 2 3\n", "1,5"},
        // The smallest 64-bit number has no position below it.
        {"v 1 2 3\nl -9223372036854775808 1\n", "red 2: broj vrha je van opsega: '-9223372036854775808'"},
        {"v 1 2 3\nl 1 -9223372036854775808\n", "red 2: broj vrha je van opsega"},
    };
    for (const auto& [text, needle] : cases) {
        try {
            parse(text);
            ADD_FAILURE() << text;
        } catch (const ObjError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("t.obj"), std::string::npos) << what;
            EXPECT_NE(what.find(needle), std::string::npos) << what;
        }
    }
}

TEST(ObjReader, VertexPositionsAreChecked) {
    EXPECT_EQ(checked_vertex_position(2, 3, 0, "t.obj"), 2u);
    EXPECT_THROW(checked_vertex_position(3, 3, 0, "t.obj"), ObjError);
    EXPECT_THROW(checked_vertex_position(-1, 3, 0, "t.obj"), ObjError);
}

}  // namespace
}  // namespace sarvel
