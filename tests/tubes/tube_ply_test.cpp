// The tube PLY and the tube stage: exact files for small wireframes, colours,
// precision, failures; the streamed writer against the whole mesh formatted
// in one piece (the bytes must be the same), across blocks, stops and
// unwritable targets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "support/test_support.h"
#include "tubes/tube_ply.h"

namespace sarvel {
namespace {

using testing::slurp;
using testing::spit;
using testing::TempDir;

// Splits at '\n' and drops the line ends. A final line end adds no empty entry and an unterminated
// last line is still kept, so "a\nb\n" and "a\nb" both give two entries and the result's size is
// the number of rows. Empty lines in the middle are kept; empty text gives an empty vector.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

// The expected header is 12 lines long, so in a split file the vertex rows start at index 12 and
// the triangle rows at 12 + vertices. The index arithmetic in the tests below rests on this.
std::string header(std::size_t vertices, std::size_t faces) {
    return "ply\nformat ascii 1.0\nelement vertex " + std::to_string(vertices) +
           "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\nproperty uchar green\n"
           "property uchar blue\nelement face " +
           std::to_string(faces) + "\nproperty list uchar int vertex_indices\nend_header\n";
}

// Writes obj_text as t.obj in dir, runs the stage and returns the PLY text.
std::string run_stage(const TempDir& dir, const std::string& obj_text, int color_index = 1) {
    // Both t.obj and t.ply are overwritten by each call, so one directory serves several runs, but
    // only the latest pair of files is left on disk.
    spit(dir.file("t.obj"), obj_text);
    obj2ply_main_function(dir.file("t.obj"), color_index);
    return slurp(dir.file("t.ply"));
}

// One edge of length 1. With 16 sides it gives two rings of 16 vertices and two triangles per
// side, so 12 + 32 + 32 = 76 lines in the PLY.
const char* const kVerticalEdge = "v 0 0 0\nv 0 0 1\nl 1 2\n";

// Indices 0, 11 and -3 must fall back to the same white as index 1 instead of failing.
TEST(Tubes, ColourIndexGivesTheColourOfEveryVertexRow) {
    const struct {
        int index;
        const char* row_end;
    } cases[] = {{1, " 255 255 255"}, {0, " 255 255 255"}, {11, " 255 255 255"}, {-3, " 255 255 255"},
                 {10, " 0 0 0"},      {7, " 255 165 0"},   {6, " 128 0 128"}};
    TempDir dir;
    const std::string white = run_stage(dir, kVerticalEdge, 1);
    for (const auto& c : cases) {
        const std::string ply = run_stage(dir, kVerticalEdge, c.index);
        const std::vector<std::string> lines = split_lines(ply);
        ASSERT_EQ(lines.size(), 12u + 32u + 32u) << c.index;
        // Only the vertex rows carry a colour; the triangle rows after them hold nothing but
        // indices.
        for (std::size_t row = 12; row < 12 + 32; ++row) {
            const std::string& line = lines[row];
            // The sizes are unsigned, so a row shorter than the suffix would wrap the subtraction
            // below to a huge position and make substr throw. The fatal assertion stops the test
            // first.
            ASSERT_GT(line.size(), std::string(c.row_end).size());
            EXPECT_EQ(line.substr(line.size() - std::string(c.row_end).size()), c.row_end) << c.index << ": " << line;
        }
        // For the white cases the whole file must match the one made with index 1, not just the
        // ends of the vertex rows.
        if (std::string(c.row_end) == " 255 255 255") {
            EXPECT_EQ(ply, white) << c.index;
        }
    }
}

TEST(Tubes, VerticalEdgeGivesTheExactFile) {
    TempDir dir;
    const std::string ply = run_stage(dir, kVerticalEdge);
    ASSERT_EQ(ply.substr(0, header(32, 32).size()), header(32, 32));
    const std::vector<std::string> lines = split_lines(ply);
    ASSERT_EQ(lines.size(), 12u + 32u + 32u);
    // The axis is (0, 0, 1) and the reference (1, 0, 0), so n1 = axis x reference = (0, 1, 0).
    // Ring point 0 is therefore p1 + 0.01 * n1, and row 16 is the same point on the ring around
    // the other end.
    EXPECT_EQ(lines[12], "0.0 0.01 0.0 255 255 255");
    EXPECT_EQ(lines[12 + 16], "0.0 0.01 1.0 255 255 255");
    // n2 = (-1, 0, 0): a quarter turn later the ring point lies on -x.
    EXPECT_EQ(lines[12 + 4].substr(0, 6), "-0.01 ");
    // Side i joins ring points i and next = (i + 1) % 16 to their partners 16 further on: (i,
    // next, next + 16) and then (i, next + 16, i + 16). Side 0 gives 0 1 17 and 0 17 16.
    EXPECT_EQ(lines[44], "3 0 1 17");
    EXPECT_EQ(lines[45], "3 0 17 16");
    EXPECT_EQ(lines[46], "3 1 2 18");
    EXPECT_EQ(lines[47], "3 1 18 17");
    // The last side wraps round: for i = 15, next is 0, so its rows are 15 0 16 and 15 16 31.
    // Without the wrap the tube would have a gap along its length.
    EXPECT_EQ(lines[74], "3 15 0 16");
    EXPECT_EQ(lines[75], "3 15 16 31");
    // Nothing follows the last triangle row but its line end.
    EXPECT_EQ(ply.substr(ply.size() - 12), "\n3 15 16 31\n");
}

TEST(Tubes, DegenerateEdgesLeaveNoTraceInTheFile) {
    TempDir dir;
    // Vertex 3 lies 5e-9 from vertex 1, which is too short for a tube, so edges 1-3 and 3-1 must
    // vanish just like the zero-length edges 2-2, 3-3 and 4-4.
    const std::string vertices = "v 0 0 0\nv 0 0 1\nv 0 0 5e-9\nv 1 0 0\n";
    const std::string expected = run_stage(dir, vertices + "l 1 2\nl 1 4\n");
    // The skipped edges stand before, between and after the real ones. If one of them still
    // advanced the vertex offset, the second tube's indices would be shifted and the files would
    // differ.
    const std::string got = run_stage(dir, vertices + "l 3 3\nl 1 2\nl 2 2\nl 1 3\nl 3 1\nl 1 4\nl 4 4\n");
    EXPECT_EQ(got, expected);
    const std::vector<std::string> lines = split_lines(got);
    ASSERT_EQ(lines.size(), 12u + 64u + 64u);
    // The second tube's triangles start right after the first tube's 32 vertices.
    EXPECT_EQ(lines[12 + 64 + 32], "3 32 33 49");
    // The last side of the second tube is 15 16 31 shifted by 32.
    EXPECT_EQ(lines.back(), "3 47 48 63");
}

TEST(Tubes, WireframeWithoutLinesGivesAnEmptyMesh) {
    TempDir dir;
    // Vertices that no edge uses do not reach the PLY, and a wireframe with no lines, or no text
    // at all, is a valid input that still produces a file with zero counts.
    EXPECT_EQ(run_stage(dir, "v 0 0 0\nv 1 2 3\n"), header(0, 0));
    EXPECT_EQ(run_stage(dir, ""), header(0, 0));
}

TEST(Tubes, CoordinatesKeepFullDoublePrecision) {
    // The values cover the number format: the shortest digits that read back to the same double,
    // ".0" added to whole numbers, an exponent for very small and very large values, and the sign
    // of negative zero.
    const std::vector<Point3> verts = {{0.1, 1.0 / 3.0, -2e-05}, {1e20, -0.0, 12.5}, {0.19000000000000003, 0, 1}};
    const std::string text = tube_ply_text(verts, {{0, 1, 2}, {2, 1, 0}}, {64, 224, 208});
    EXPECT_EQ(text, header(3, 2) +
                        "0.1 0.3333333333333333 -2e-05 64 224 208\n"
                        "1e+20 -0.0 12.5 64 224 208\n"
                        "0.19000000000000003 0.0 1.0 64 224 208\n"
                        "3 0 1 2\n"
                        "3 2 1 0\n");
}

TEST(Tubes, RowsReadBackToTheBuiltVertices) {
    TempDir dir;
    const std::string ply = run_stage(dir, "v 0.1 0.2 0.3\nv 1.7 -2.9 4.1\nl 1 2\n");
    // The expected tube is built from the same decimal literals as the OBJ text, so this also
    // requires the reader to parse coordinates to the exact double.
    const TubeMesh tube = napravi_cilindar({0.1, 0.2, 0.3}, {1.7, -2.9, 4.1}, RADIUS);
    const std::vector<std::string> lines = split_lines(ply);
    ASSERT_EQ(lines.size(), 12u + 64u);
    for (std::size_t i = 0; i < 32; ++i) {
        const char* s = lines[12 + i].c_str();
        char* end = nullptr;
        const double x = std::strtod(s, &end);
        // Each strtod call leaves end just past the number it read, and the next one continues
        // from there, skipping the space.
        const double y = std::strtod(end, &end);
        const double z = std::strtod(end, &end);
        // The comparison is exact, with no tolerance: a single lost digit in the text would fail
        // it.
        EXPECT_EQ((Point3{x, y, z}), tube.vertices[i]) << lines[12 + i];
    }
}

TEST(Tubes, EquivalentWireframeTextsGiveTheSameFile) {
    // Two edges, 1-2 and 3-1. The order and direction matter, because they decide the order of the
    // tubes and the position of the ring points.
    const std::string reference = "v 0 0 0\nv 0 0 1\nv 1 0 0\nl 1 2\nl 3 1\n";
    // The variants cover CRLF and bare CR line ends, a missing final line end and edges listed
    // before their vertices. Indices after the second on an l line are ignored, so "l 1 2 3" is
    // the edge 1-2 and not a polyline. In the last variant, records that are indented or have a
    // tab after the letter are skipped; if " v 9 9 9" counted as a vertex, all later indices would
    // shift. Repeated spaces, "1e0" and "+3" are accepted.
    const char* const variants[] = {
        "v 0 0 0\r\nv 0 0 1\r\nv 1 0 0\r\nl 1 2\r\nl 3 1\r\n",
        "v 0 0 0\rv 0 0 1\rv 1 0 0\rl 1 2\rl 3 1",
        "l 1 2\nl 3 1\nv 0 0 0\nv 0 0 1\nv 1 0 0\n",
        "v 0 0 0\nl 1 2 3\nv 0 0 1\nv 1 0 0\nl 3 1 2 3\n",
        "# dome\no kupola\nv 0 0 0\n v 9 9 9\nvn 0 0 1\nv  0.0  0.0  1.0 \nv\t5 5 5\nv 1e0 0 0\nf 1 2 3\n"
        "l\t2 3\nl 1 2\n  l 2 3\nl +3 1\n",
    };
    TempDir dir;
    const std::string expected = run_stage(dir, reference);
    // Two tubes give 64 vertex rows and 64 triangle rows. This keeps the comparisons below from
    // passing on files that are all empty.
    ASSERT_EQ(split_lines(expected).size(), 12u + 128u);
    for (const char* text : variants) {
        EXPECT_EQ(run_stage(dir, text), expected) << text;
    }
}

TEST(Tubes, BadWireframeFailsAndLeavesTheOldFile) {
    // Malformed records are reported by their 1-based line ("red 2" for a fault on the second
    // line), bad index tokens by their text, and out-of-range indices by their value. Index 0 and
    // negative indices are rejected too. A fourth number on a v line is an error, unlike extra
    // indices on an l line.
    const struct {
        const char* obj;
        const char* needle;  // part of the failure text besides the path
    } cases[] = {
        {"v 0 0 0 1\nv 0 0 1\nl 1 2\n", "red 1"},
        {"v 0 0 0\nv 0 0\nl 1 2\n", "red 2"},
        {"v 0 0 0\nv 0 0 x\nl 1 2\n", "red 2"},
        {"v 0 0 0\nv 0 0 1\nl 1\n", "red 3"},
        {"v 0 0 0\nv 0 0 1\nl 1/1 2/2\n", "1/1"},
        {"v 0 0 0\nv 0 0 1\nl 1 2.0\n", "2.0"},
        {"v 0 0 0\nv 0 0 1\nl 1 2\nl 2 3\n", "vrh 3"},
        {"v 0 0 0\nv 0 0 1\nl 0 2\n", "vrh 0"},
        {"v 0 0 0\nv 0 0 1\nl 1 -1\n", "vrh -1"},
        {"l 1 2\n", "vrh 1"},
    };
    TempDir dir;
    const std::string obj = dir.file("t.obj");
    const std::string ply = dir.file("t.ply");
    for (const auto& c : cases) {
        spit(obj, c.obj);
        // The old output is put back before each case, so the check after the catch shows that a
        // rejected wireframe never touches an existing PLY.
        spit(ply, "stari sadrzaj\n");
        try {
            obj2ply_main_function(obj, 1);
            // ADD_FAILURE records the failure without leaving the test, so the file check below
            // and the remaining cases still run.
            ADD_FAILURE() << "no failure for " << c.obj;
        } catch (const std::exception& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(obj), std::string::npos) << what;
            EXPECT_NE(what.find(c.needle), std::string::npos) << what;
        }
        EXPECT_EQ(slurp(ply), "stari sadrzaj\n") << c.obj;
    }
}

TEST(Tubes, FileFailuresNameThePath) {
    TempDir dir;
    EXPECT_THROW(obj2ply_main_function(dir.file("nema.obj"), 1), FileError);
    // A missing input must not leave an empty or partial output behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("nema.ply")));

    // The output path is taken by a directory: the PLY cannot be created.
    spit(dir.file("d.obj"), kVerticalEdge);
    std::filesystem::create_directory(dir.file("d.ply"));
    try {
        obj2ply_main_function(dir.file("d.obj"), 1);
        ADD_FAILURE() << "no failure";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(dir.file("d.ply")), std::string::npos) << e.what();
    }
}

TEST(Tubes, OutputPathIsTheExtensionStem) {
    TempDir dir;
    // The directory name holds a dot on purpose: for "a.b/kupola" the stem must be sought in the
    // last path component only, otherwise the output would become "a.ply". For "x.tar.obj" only
    // the last extension is replaced.
    std::filesystem::create_directory(dir.file("a.b"));
    const struct {
        const char* obj;
        const char* ply;
    } cases[] = {{"kupola.obj", "kupola.ply"}, {"a.b/kupola", "a.b/kupola.ply"}, {"x.tar.obj", "x.tar.ply"}};
    for (const auto& c : cases) {
        spit(dir.file(c.obj), kVerticalEdge);
        obj2ply_main_function(dir.file(c.obj), 1);
        EXPECT_EQ(split_lines(slurp(dir.file(c.ply))).size(), 76u) << c.obj;
    }
}

TEST(Tubes, DefaultDomeGives336Tubes) {
    TempDir dir;
    const std::string obj = dir.file("sarvel_dunak_ellipse.obj");
    // The two families differ only in the sign argument, 1 against -1; their intersections become
    // the wireframe's vertices.
    const SpiralFamily right = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const SpiralFamily left = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    generate_wireframe_from_intersections_cut(obj, right, left, find_intersections(right, left, 0.02).second, 2.0);

    const TubeWireframe wire = ucitaj_obj_vertices_i_ivice(obj);
    EXPECT_EQ(wire.vertices.size(), 192u);
    ASSERT_EQ(wire.edges.size(), 360u);
    std::size_t without_tube = 0;
    for (const auto& [a, b] : wire.edges) {
        // An empty mesh marks an edge too short for a tube; the bool adds 0 or 1 to the count.
        without_tube += napravi_cilindar(wire.vertices[a], wire.vertices[b], RADIUS).vertices.empty();
    }
    // Of the 360 edges 24 get no tube, which leaves 336 tubes and 336 * 32 = 10752 vertices, with
    // as many triangles.
    EXPECT_EQ(without_tube, 24u);

    obj2ply_main_function(obj, 1);
    const std::string ply = slurp(dir.file("sarvel_dunak_ellipse.ply"));
    ASSERT_EQ(ply.substr(0, header(10752, 10752).size()), header(10752, 10752));
    const std::vector<std::string> lines = split_lines(ply);
    ASSERT_EQ(lines.size(), 12u + 2 * 10752u);
    EXPECT_EQ(lines[12 + 10752 - 1].substr(lines[12 + 10752 - 1].size() - 12), " 255 255 255");
    // The last tube starts at vertex 335 * 32 = 10720, and its last triangle is 15 16 31 moved by
    // that offset.
    EXPECT_EQ(lines.back(), "3 10735 10736 10751");
}

// The dome wireframe as the tube stage reads it.
TubeWireframe dome(const TempDir& dir, std::int64_t n, std::int64_t segs, double z_cut) {
    const SpiralFamily right = generate_spiral_ellipse(n, segs, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const SpiralFamily left = generate_spiral_ellipse(n, segs, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    // The file is overwritten by each call and stays in dir afterwards; later tests copy it or
    // count it among the directory's names.
    const std::string path = dir.file("dome.obj");
    generate_wireframe_from_intersections_cut(path, right, left, find_intersections(right, left, 0.02).second, z_cut);
    return ucitaj_obj_vertices_i_ivice(path);
}

TEST(TubeStream, SameBytesAsTheWholeMesh) {
    TempDir dir;
    // Four of the seven edges give tubes. The others join a vertex to itself or span 5e-9, and
    // they sit between real edges so that a wrong vertex offset shows. Edge 3-4 also appears
    // reversed, which must give a second tube.
    const TubeWireframe small = {{{0, 0, 0}, {0, 0, 1}, {0, 0, 5e-9}, {1, 2, 3}, {-4, 0.5, 2}},
                                 {{0, 1}, {2, 2}, {0, 2}, {3, 4}, {4, 3}, {1, 3}, {3, 3}}};
    const TubeWireframe default_dome = dome(dir, 12, 12, 2.0);
    const TubeWireframe flat_dome = dome(dir, 7, 30, 0.0);
    const struct {
        const char* name;
        // A reference avoids copying the domes. The temporary wireframe in the "no edges" case
        // lives as long as the array, because it is bound during brace initialization of the
        // aggregate.
        const TubeWireframe& wire;
        double radius;
        int segments;
        Rgb colour;
    } cases[] = {
        {"small", small, RADIUS, 16, {255, 255, 255}},
        {"small, 5 sides", small, 0.25, 5, {64, 224, 208}},
        {"small, 1 side", small, 0.1, 1, {0, 0, 0}},
        {"small, no sides", small, RADIUS, 0, {255, 0, 0}},
        {"small, negative sides", small, RADIUS, -2, {255, 0, 0}},
        {"default dome", default_dome, RADIUS, 16, {255, 165, 0}},
        {"dome cut at 0", flat_dome, 0.03, 16, {128, 0, 128}},
        {"no edges", TubeWireframe{{{1, 1, 1}}, {}}, RADIUS, 16, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        const TubeMesh mesh = build_tube_mesh(c.wire, c.radius, c.segments);
        const std::string path = dir.file("cevi.ply");
        // The same path is used for every case, so each write also has to replace the previous
        // case's file completely.
        save_tube_frames_ply(tube_frames(c.wire), path, c.colour, c.radius, c.segments);
        EXPECT_EQ(slurp(path), tube_ply_text(mesh.vertices, mesh.triangles, c.colour)) << c.name;
    }
}

// A dome large enough that both the streamed rows and sacuvaj_ply's output
// span many blocks and chunks.
TEST(TubeStream, LargeDomeIsTheSameAcrossBlocks) {
    TempDir dir;
    const TubeWireframe wire = dome(dir, 40, 40, 0.0);
    const std::vector<TubeFrame> frames = tube_frames(wire);
    ASSERT_GT(frames.size(), 6000u);
    const TubeMesh mesh = build_tube_mesh(wire);
    // Each frame stands for exactly one tube of 32 vertices; edges without a tube have no frame.
    ASSERT_EQ(mesh.vertices.size(), 32 * frames.size());
    const std::string expected = tube_ply_text(mesh.vertices, mesh.triangles, {255, 255, 255});
    // The text must exceed 16 MiB, so that a smaller dome cannot quietly turn this into a test of
    // just a few blocks.
    ASSERT_GT(expected.size(), std::size_t{16} << 20);

    save_tube_frames_ply(frames, dir.file("streamed.ply"), {255, 255, 255});
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both multi-megabyte strings, as
    // EXPECT_EQ would.
    EXPECT_TRUE(slurp(dir.file("streamed.ply")) == expected);
    sacuvaj_ply(mesh.vertices, mesh.triangles, dir.file("mesh.ply"), {255, 255, 255});
    EXPECT_TRUE(slurp(dir.file("mesh.ply")) == expected);
    // The stage itself writes the same file.
    std::filesystem::copy_file(dir.file("dome.obj"), dir.file("stage.obj"));
    obj2ply_main_function(dir.file("stage.obj"), 1);
    EXPECT_TRUE(slurp(dir.file("stage.ply")) == expected);
}

TEST(TubeStream, StopDuringTheWriteKeepsTheEarlierFileAndLeavesNoTemporary) {
    // The stop is seen after the file was opened and its header written, before
    // the first block: the earlier file keeps its bytes and nothing else stays.
    TempDir dir;
    const TubeWireframe wire = dome(dir, 20, 20, 0.0);
    const std::string path = dir.file("cevi.ply");
    spit(path, "stari fajl");
    // The flag is already set when the writer is called, so the outcome does not depend on thread
    // timing.
    StopFlag stop{true};
    EXPECT_THROW(save_tube_frames_ply(tube_frames(wire), path, {255, 255, 255}, RADIUS, CYLINDER_SEGMENTS, &stop),
                 RunStopped);
    EXPECT_EQ(slurp(path), "stari fajl");
    // dome.obj is there because dome() wrote it; any other extra name would be a leftover
    // temporary.
    EXPECT_EQ(testing::names_in(dir.path()), (std::vector<std::string>{"cevi.ply", "dome.obj"}));
    // An unset flag changes nothing.
    stop = false;
    // Writing to the same path again also shows that the stopped run left nothing that blocks a
    // later one, and that a complete run does replace the old file.
    save_tube_frames_ply(tube_frames(wire), path, {255, 255, 255}, RADIUS, CYLINDER_SEGMENTS, &stop);
    const TubeMesh mesh = build_tube_mesh(wire);
    EXPECT_TRUE(slurp(path) == tube_ply_text(mesh.vertices, mesh.triangles, {255, 255, 255}));
}

TEST(TubeStream, UnwritableTargetFailsAndLeavesNoFile) {
    TempDir dir;
    // A single edge of length 1, so there is real output to write and the failure can only come
    // from the path.
    const std::vector<TubeFrame> frames = tube_frames({{{0, 0, 0}, {1, 0, 0}}, {{0, 1}}});
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing directory", dir.file("nema/cevi.ply")},
        {"a directory", dir.path().string()},
    };
    for (const auto& c : cases) {
        try {
            save_tube_frames_ply(frames, c.path, {255, 255, 255});
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const FileError& e) {
            // The message must name the path the caller passed, not merely some internal temporary
            // name.
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
        }
    }
    // Nothing but the directory's own contents: no temporary file is left.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace sarvel
