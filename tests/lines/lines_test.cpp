/*
 * Runs the OBJ-to-DXF stage on files in temporary directories and compares the resulting drawing,
 * the printed message and any failure text with exact expectations. The path is the same in most
 * tests: write an OBJ file, call the stage through run_stage, then have run_dxf_check read the
 * drawing back for expect_lines to compare. The OBJ reader is also tested by itself, because the
 * default dome test builds its expected lines with that reader. Failure cases check that an
 * existing file at the output path keeps its content.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/file_io.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "lines/lines.h"
#include "support/dxf_check.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

using Edge = std::array<std::int64_t, 2>;
using testing::DxfCheck;
using testing::run_dxf_check;

// Runs the stage and gives what it printed, and the failure text if it failed.
struct StageRun {
    std::string printed;
    // Stays empty when the stage returns normally, so tests compare it with "" to show success.
    std::string error;
};

// The capture starts before the try block and is collected after the catch, so a stage that throws
// still has its output returned and the next capture can start. Only exceptions derived from
// std::exception become text.
StageRun run_stage(const std::string& obj_file) {
    StageRun run;
    ::testing::internal::CaptureStdout();
    try {
        obj2dxf_main_function(obj_file);
    } catch (const std::exception& e) {
        run.error = e.what();
    }
    run.printed = ::testing::internal::GetCapturedStdout();
    return run;
}

// The two families differ only in the sixth argument, 1 against -1, and the wireframe is built
// from where they intersect. Changing any number here can change the vertex and edge counts that
// the default dome test expects.
void write_default_dome(const std::string& obj_file) {
    const SpiralFamily right = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const SpiralFamily left = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    generate_wireframe_from_intersections_cut(obj_file, right, left, find_intersections(right, left, 0.02).second,
                                              2.0);
}

// Checks that the drawing is sound and holds exactly these lines on layer 0 with no colour.
void expect_lines(const DxfCheck& c, const std::vector<std::array<Point3, 2>>& lines) {
    // A failed ASSERT leaves only this helper, and the calling test carries on. It stops here
    // because the other fields mean little when the drawing could not be read.
    ASSERT_TRUE(c.read_error.empty()) << c.read_error;
    EXPECT_EQ(c.dxfversion, "AC1024");
    EXPECT_EQ(c.audit_errors, 0);
    EXPECT_EQ(c.audit_fixes, 0);
    // Each message is its own failure, so the log shows what the audit found and not just how many
    // errors it counted.
    for (const std::string& m : c.audit_messages) ADD_FAILURE() << "audit: " << m;
    EXPECT_TRUE(c.duplicate_handles.empty());
    EXPECT_TRUE(c.dangling_pointers.empty());
    EXPECT_EQ(c.layers, std::vector<std::string>{"0"});
    // Must stop on a mismatch, since the loop indexes the entities by position in the expected
    // lines.
    ASSERT_EQ(c.entities.size(), lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto& e = c.entities[k];
        EXPECT_EQ(e.type, "LINE") << k;
        EXPECT_EQ(e.layer, "0") << k;
        EXPECT_EQ(e.color, std::nullopt) << k;
        EXPECT_EQ(e.true_color, std::nullopt) << k;
        ASSERT_EQ(e.points.size(), 2u) << k;
        // Compared without a tolerance, so coordinates must come back from the drawing as the very
        // same doubles. Start and end are checked separately, so a reversed line fails.
        EXPECT_EQ(e.points[0], lines[k][0]) << "line " << k;
        EXPECT_EQ(e.points[1], lines[k][1]) << "line " << k;
    }
}

TEST(Obj2Dxf, DefaultDomeGivesOneLinePerRecordWithTheVerticesExactly) {
    testing::TempDir dir;
    // The stage gets a bare file name here, so the working directory decides where both files
    // land, and the printed message must repeat that bare name.
    testing::ScopedCwd cwd(dir.path());
    write_default_dome("sarvel_dunak_ellipse.obj");

    const StageRun run = run_stage("sarvel_dunak_ellipse.obj");
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.printed, "✅ Sačuvan: sarvel_dunak_ellipse.dxf\n");

    const ObjWireframe wire = read_obj_vertices_and_lines("sarvel_dunak_ellipse.obj");
    ASSERT_EQ(wire.vertices.size(), 192u);
    ASSERT_EQ(wire.edges.size(), 360u);
    std::vector<std::array<Point3, 2>> expected;
    for (const Edge& e : wire.edges) {
        // Edges hold zero-based indices, so they address the vertices directly; at() throws if one
        // is out of range.
        expected.push_back({wire.vertices.at(static_cast<std::size_t>(e[0])),
                            wire.vertices.at(static_cast<std::size_t>(e[1]))});
    }
    const DxfCheck c = run_dxf_check(dir.file("sarvel_dunak_ellipse.dxf"));
    // The checks above have already run by now; only the comparison of the drawing's content is
    // skipped.
    if (c.ezdxf_missing) GTEST_SKIP() << "/usr/bin/python3 cannot import ezdxf";
    expect_lines(c, expected);
}

// OBJ counts vertices from 1 and the reader returns indices from 0, so "l 1 2" becomes {0, 1}. A
// line may precede its vertices, so indices can't be checked against the count while reading that
// record. A leading space, or a tab after the letter, makes a record one that is ignored.
TEST(ReadObjVerticesAndLines, AcceptedRecords) {
    const struct {
        const char* name;
        const char* text;
        std::vector<Point3> vertices;
        std::vector<Edge> edges;
    } cases[] = {
        {"CRLF", "v 0 0 0\r\nv 1 2 3\r\nl 1 2\r\n", {{0, 0, 0}, {1, 2, 3}}, {{0, 1}}},
        {"lone CR", "v 0 0 0\rv 1 2 3\rl 2 1", {{0, 0, 0}, {1, 2, 3}}, {{1, 0}}},
        {"line before its vertices", "l 2 1\nv 0 0 0\nv 1 2 3\n", {{0, 0, 0}, {1, 2, 3}}, {{1, 0}}},
        {"three indices give the first segment", "v 0 0 0\nv 1 2 3\nv 4 5 6\nl 1 2 3\n",
         {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}, {{0, 1}}},
        {"fourth vertex number ignored", "v 1 2 3 1\n", {{1, 2, 3}}, {}},
        {"exponents and signs", "v 1e-05 -2.5E+3 .5\n", {{1e-05, -2500.0, 0.5}}, {}},
        {"same vertex twice, repeated pair", "v 0 0 0\nl 1 1\nl 1 1\n", {{0, 0, 0}}, {{0, 0}, {0, 0}}},
        {"other records ignored", "# c\nvn 0 0 1\nf 1 2 3\n v 9 9 9\nv\t9 9 9\nl\t1 2\no x\n\n", {}, {}},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("t.obj");
        testing::spit(path, c.text);
        const ObjWireframe w = read_obj_vertices_and_lines(path);
        EXPECT_EQ(w.vertices, c.vertices) << c.name;
        EXPECT_EQ(w.edges, c.edges) << c.name;
    }
}

// In the last case the vertices are a, b and t, so "l 2 1" gives {b, a}, "l 3 3" gives {t, t} and
// "l 1 2 3" gives only {a, b}. Repeats are not merged, and input without lines still yields a
// valid, empty drawing.
TEST(Obj2Dxf, SmallFilesGiveTheirLinesInRecordOrder) {
    const Point3 a{0, 0, 0}, b{1, 2, 3}, t{1e-05, 0, -0.5};
    const struct {
        const char* name;
        const char* text;
        std::vector<std::array<Point3, 2>> lines;
    } cases[] = {
        {"no line records", "v 0 0 0\nv 1 2 3\n", {}},
        {"empty file", "", {}},
        {"repeats, reversals, zero length, three indices, line before vertices",
         "l 1 2\nv 0 0 0\nv 1 2 3\nv 1e-05 0 -0.5\nl 2 1\nl 3 3\nl 1 2 3\nl 1 2\n",
         {{a, b}, {b, a}, {t, t}, {a, b}, {a, b}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string obj = dir.file("m.obj");
        testing::spit(obj, c.text);
        const StageRun run = run_stage(obj);
        ASSERT_EQ(run.error, "");
        EXPECT_EQ(run.printed, "✅ Sačuvan: " + dir.file("m.dxf") + "\n");
        const DxfCheck check = run_dxf_check(dir.file("m.dxf"));
        if (check.ezdxf_missing) GTEST_SKIP() << "/usr/bin/python3 cannot import ezdxf";
        expect_lines(check, c.lines);
    }
}

// The last dot is sought in the whole path, not just the file name: "d.x/model" is cut at the
// directory's dot and becomes "d.dxf". Without a dot, the extension is simply appended.
TEST(Obj2Dxf, OutputIsTheLastDotStemWithDxf) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    std::filesystem::create_directories("d.x");
    const std::pair<const char*, const char*> cases[] = {
        {"d.x/.obj", "d.x/.dxf"},
        {"d.x/model.obj", "d.x/model.dxf"},
        {"d.x/model", "d.dxf"},
        {"plain", "plain.dxf"},
    };
    for (const auto& [obj, dxf] : cases) {
        testing::spit(obj, "v 0 0 0\nl 1 1\n");
        const StageRun run = run_stage(obj);
        EXPECT_EQ(run.error, "") << obj;
        EXPECT_EQ(run.printed, std::string("✅ Sačuvan: ") + dxf + "\n");
        EXPECT_TRUE(std::filesystem::exists(dxf)) << dxf;
    }
}

// Messages use the file's own numbering: "vrh 3" is the OBJ index, and "red 2" is the second row
// of the text. "linija 2" counts line records instead: "l 1 2" is on row 4 but is the second one,
// and the first to use the infinite vertex.
TEST(Obj2Dxf, FailuresWriteNothingAndKeepAnExistingDrawing) {
    const struct {
        const char* name;
        const char* text;
        const char* needle;  // part of the failure text
    } cases[] = {
        {"index above the vertex count", "v 0 0 0\nv 1 1 1\nl 1 2\nl 2 3\n", "vrh 3"},
        {"index 0", "v 0 0 0\nv 1 1 1\nl 0 1\n", "vrh 0"},
        {"negative index", "v 0 0 0\nl 1 -1\n", "vrh -1"},
        {"two numbers in a vertex", "v 0 0 0\nv 1 2\nl 1 2\n", "red 2"},
        {"one index", "v 0 0 0\nv 1 1 1\nl 2\n", "red 3"},
        {"slash form", "v 0 0 0\nv 1 1 1\nl 1/1 2/2\n", "1/1"},
        {"index with a decimal point", "v 0 0 0\nv 1 1 1\nl 1 2.0\n", "2.0"},
        {"coordinate not a number", "v 0 0 0\nv 1 x 1\nl 1 2\n", "'x'"},
        {"vertex at infinity", "v 0 0 0\nv inf 0 0\nl 1 1\nl 1 2\n", "linija 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string obj = dir.file("m.obj");
        const std::string dxf = dir.file("m.dxf");
        testing::spit(obj, c.text);
        // Put in place before the run, so the test fails if the stage opens or empties the output
        // before it has accepted the input.
        testing::spit(dxf, "old drawing");
        const StageRun run = run_stage(obj);
        EXPECT_NE(run.error.find(c.needle), std::string::npos) << run.error;
        EXPECT_NE(run.error.find(obj), std::string::npos) << run.error;
        EXPECT_EQ(run.printed, "");
        EXPECT_EQ(testing::slurp(dxf), "old drawing");
    }
}

TEST(Obj2Dxf, FileProblemsNameThePath) {
    testing::TempDir dir;
    // Missing OBJ file: nothing is written.
    const StageRun missing = run_stage(dir.file("none.obj"));
    EXPECT_NE(missing.error.find(dir.file("none.obj")), std::string::npos) << missing.error;
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.dxf")));

    // The drawing's path is taken by a directory: the save fails, nothing is printed.
    testing::spit(dir.file("m.obj"), "v 0 0 0\nl 1 1\n");
    std::filesystem::create_directory(dir.file("m.dxf"));
    const StageRun blocked = run_stage(dir.file("m.obj"));
    EXPECT_NE(blocked.error.find(dir.file("m.dxf")), std::string::npos) << blocked.error;
    EXPECT_EQ(blocked.printed, "");

    // An input whose drawing would replace the input itself is refused untouched.
    testing::spit(dir.file("x.dxf"), "v 0 0 0\nl 1 1\n");
    // Swapping the extension of x.dxf gives x.dxf again, so input and output are the same file.
    const StageRun self = run_stage(dir.file("x.dxf"));
    EXPECT_NE(self.error.find(dir.file("x.dxf")), std::string::npos) << self.error;
    EXPECT_EQ(testing::slurp(dir.file("x.dxf")), "v 0 0 0\nl 1 1\n");
}

}  // namespace
}  // namespace sarvel
