#include <gtest/gtest.h>

#include "common/obj_reader.h"
#include "support/test_support.h"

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

namespace sarvel {
namespace {

// A file is read in pieces of 1 MiB; whatever falls across a piece's end (a
// record, a CR LF pair, a lone CR) reads as it does in the whole text, and a
// failure names the same line.
TEST(ObjReader, FileReadInPiecesReadsAsTheWholeText) {
    constexpr std::size_t PIECE = std::size_t{1} << 20;
    // Comment lines up to `before` bytes ahead of a piece end, then tail.
    const auto around_piece_end = [](std::size_t before, const std::string& tail) {
        std::string text = "v 0 0 0\n";
        while (text.size() < PIECE - before) {
            const std::size_t left = PIECE - before - text.size();
            if (left >= 100) {
                text.append("# ").append(97, 'x').push_back('\n');
            } else {
                text.append("#").append(left - 1, ' ');
            }
        }
        return text + tail;
    };
    const std::pair<std::size_t, std::string> cases[] = {
        {1, "\r\nv 1 2 3\r\nl 1 2\r\n"},             // CR | LF
        {1, "\r\nv 1 2 3\r\nl 1 y\r\n"},             // CR | LF, then a failure naming its line
        {1, "\rv 1 2 3\rl 1 2"},                      // CR | record, no line end at the end
        {4, "\nv 1.25 2 3\nl 1 2\n"},                 // a record cut in two
        {0, "\nv 1 2 3\nv 4 5 6\nl 1 2 3\n"},         // a line end just at the piece end
        {3, "\nv 1 2 3\nl 1 x\n"},                    // a failure after the piece end
        {2, "\nv 1 2 3\n" + std::string(PIECE + 7, 'x') + "\nl 1 2\n"},  // a line longer than a piece
    };
    testing::TempDir dir;
    for (const auto& [before, tail] : cases) {
        const std::string text = around_piece_end(before, tail);
        const std::string path = dir.file("piece.obj");
        testing::spit(path, text);
        std::string whole_failure;
        std::string piece_failure;
        ObjWireframe whole;
        ObjWireframe pieces;
        try {
            whole = parse_obj_text(text, path, VertexFields::exactly_three, LineRecords::whole_polyline);
        } catch (const ObjError& e) {
            whole_failure = e.what();
        }
        try {
            pieces = read_obj_file(path, VertexFields::exactly_three, LineRecords::whole_polyline);
        } catch (const ObjError& e) {
            piece_failure = e.what();
        }
        EXPECT_EQ(piece_failure, whole_failure) << before;
        EXPECT_EQ(pieces.vertices, whole.vertices) << before;
        EXPECT_EQ(pieces.edges, whole.edges) << before;
        EXPECT_GE(whole.vertices.size() + whole_failure.size(), 2u) << before;
    }
    // A stop is seen between pieces.
    const StopFlag stop{true};
    EXPECT_THROW(read_obj_file(dir.file("piece.obj"), VertexFields::exactly_three, LineRecords::whole_polyline, &stop),
                 RunStopped);
}

}  // namespace
}  // namespace sarvel
