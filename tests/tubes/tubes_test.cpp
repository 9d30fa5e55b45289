#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "support/test_support.h"
#include "tubes/tubes.h"

namespace sarvel {
namespace {

using testing::slurp;
using testing::spit;
using testing::TempDir;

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

std::string header(std::size_t vertices, std::size_t faces) {
    return "ply\nformat ascii 1.0\nelement vertex " + std::to_string(vertices) +
           "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\nproperty uchar green\n"
           "property uchar blue\nelement face " +
           std::to_string(faces) + "\nproperty list uchar int vertex_indices\nend_header\n";
}

// Writes obj_text as t.obj in dir, runs the stage and returns the PLY text.
std::string run_stage(const TempDir& dir, const std::string& obj_text, int color_index = 1) {
    spit(dir.file("t.obj"), obj_text);
    obj2ply_main_function(dir.file("t.obj"), color_index);
    return slurp(dir.file("t.ply"));
}

// Distance of q from the infinite line through a and b.
double distance_from_line(const Point3& q, const Point3& a, const Point3& b) {
    const Point3 axis = (b - a) / norm(b - a);
    const Point3 w = q - a;
    return norm(w - dot(w, axis) * axis);
}

const char* const kVerticalEdge = "v 0 0 0\nv 0 0 1\nl 1 2\n";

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
        for (std::size_t row = 12; row < 12 + 32; ++row) {
            const std::string& line = lines[row];
            ASSERT_GT(line.size(), std::string(c.row_end).size());
            EXPECT_EQ(line.substr(line.size() - std::string(c.row_end).size()), c.row_end) << c.index << ": " << line;
        }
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
    EXPECT_EQ(lines[12], "0.0 0.01 0.0 255 255 255");
    EXPECT_EQ(lines[12 + 16], "0.0 0.01 1.0 255 255 255");
    // n2 = (-1, 0, 0): a quarter turn later the ring point lies on -x.
    EXPECT_EQ(lines[12 + 4].substr(0, 6), "-0.01 ");
    EXPECT_EQ(lines[44], "3 0 1 17");
    EXPECT_EQ(lines[45], "3 0 17 16");
    EXPECT_EQ(lines[46], "3 1 2 18");
    EXPECT_EQ(lines[47], "3 1 18 17");
    EXPECT_EQ(lines[74], "3 15 0 16");
    EXPECT_EQ(lines[75], "3 15 16 31");
    // Nothing follows the last triangle row but its line end.
    EXPECT_EQ(ply.substr(ply.size() - 12), "\n3 15 16 31\n");
}

TEST(Tubes, HorizontalEdgeUsesTheZAxisAsReference) {
    // ortho (0, 0, 1) gives n1 = (0, -1, 0) and n2 = (0, 0, -1).
    const TubeMesh tube = napravi_cilindar({0, 0, 0}, {1, 0, 0}, RADIUS);
    ASSERT_EQ(tube.vertices.size(), 32u);
    EXPECT_EQ(tube.vertices[0], (Point3{0.0, -0.01, 0.0}));
    EXPECT_EQ(tube.vertices[16], (Point3{1.0, -0.01, 0.0}));
    EXPECT_NEAR(tube.vertices[4].y, 0.0, 1e-17);
    EXPECT_EQ(tube.vertices[4].z, -0.01);
    EXPECT_EQ(tube.vertices[8].y, 0.01);
    EXPECT_NEAR(tube.vertices[8].z, 0.0, 1e-17);
}

TEST(Tubes, ReferenceAxisSwitchesForAlmostVerticalEdges) {
    // Ring point 0 lies along n1 = axis x ortho: with ortho (1, 0, 0) only when
    // both |axis.x| and |axis.y| are below 0.001, otherwise with ortho (0, 0, 1).
    const struct {
        Point3 p2;
        Point3 n1;
    } cases[] = {
        {{0.0005, 0.0, 1.0}, {0, 1, 0}},    {{0.0, -0.0009, 1.0}, {0, 1, 0}}, {{0.0009, 0.0009, 1.0}, {0, 1, 0}},
        {{0.0, 0.0, -1.0}, {0, -1, 0}},     {{0.002, 0.0, 1.0}, {0, -1, 0}},  {{0.0, 0.002, 1.0}, {1, 0, 0}},
        {{0.0005, 0.002, -1.0}, {0.97, -0.24, 0}},
    };
    for (const auto& c : cases) {
        const TubeMesh tube = napravi_cilindar({0, 0, 0}, c.p2, RADIUS);
        ASSERT_EQ(tube.vertices.size(), 32u);
        const Point3 n1 = tube.vertices[0] / RADIUS;
        EXPECT_LT(norm(n1 - c.n1), 0.01) << c.p2.x << " " << c.p2.y << " " << c.p2.z;
    }
}

// Ring point i of the first end, written out component by component in the
// evaluation order that makes the file reproducible.
Point3 reference_ring_point(const Point3& p1, const Point3& p2, double r, int segments, int i) {
    const double vx = p2.x - p1.x, vy = p2.y - p1.y, vz = p2.z - p1.z;
    const double len = std::sqrt((vx * vx + vy * vy) + vz * vz);
    const double ax = vx / len, ay = vy / len, az = vz / len;
    const bool vertical = std::fabs(ax) < 0.001 && std::fabs(ay) < 0.001;
    const double ox = vertical ? 1.0 : 0.0, oy = 0.0, oz = vertical ? 0.0 : 1.0;
    double n1x = ay * oz - az * oy, n1y = az * ox - ax * oz, n1z = ax * oy - ay * ox;
    const double l1 = std::sqrt((n1x * n1x + n1y * n1y) + n1z * n1z);
    n1x /= l1, n1y /= l1, n1z /= l1;
    double n2x = ay * n1z - az * n1y, n2y = az * n1x - ax * n1z, n2z = ax * n1y - ay * n1x;
    const double l2 = std::sqrt((n2x * n2x + n2y * n2y) + n2z * n2z);
    n2x /= l2, n2y /= l2, n2z /= l2;
    const double theta = (2.0 * 3.141592653589793 * i) / segments;
    const double c = std::cos(theta), s = std::sin(theta);
    return {p1.x + r * (c * n1x + s * n2x), p1.y + r * (c * n1y + s * n2y), p1.z + r * (c * n1z + s * n2z)};
}

TEST(Tubes, RingPointsAreReproducibleToTheLastBit) {
    const struct {
        Point3 p1, p2;
        int segments;
    } cases[] = {{{0.1, 0.2, 0.3}, {1.7, -2.9, 4.1}, 16},
                 {{3.3, -0.7, 2.2}, {3.3001, -0.6999, 7.0}, 16},
                 {{-1.25, 4.5, 2.0}, {0.6, 1.1, 2.9}, 7},
                 {{0.3, 0.6, 0.9}, {0.35, 2.0, -0.4}, 12},
                 {{0.0, 0.0, 0.0}, {-4.257549753850958, 3.373138881741319, -2.9564250305262574}, 16}};
    for (const auto& c : cases) {
        const TubeMesh tube = napravi_cilindar(c.p1, c.p2, 0.03, c.segments);
        ASSERT_EQ(tube.vertices.size(), 2u * c.segments);
        for (int i = 0; i < c.segments; ++i) {
            EXPECT_EQ(tube.vertices[i], reference_ring_point(c.p1, c.p2, 0.03, c.segments, i))
                << c.segments << " " << i;
        }
    }
}

TEST(Tubes, EveryTubeIsAnOpenOutwardCylinderAroundItsEdge) {
    const struct {
        Point3 p1, p2;
        int segments;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 16},       {{1, 2, 3}, {1, 2, -4}, 16},      {{0, 0, 0}, {1, 0, 0}, 16},
        {{3.5, -1, 2}, {2, 0.25, 4}, 16}, {{0, 0, 0}, {1e-7, 0, 0}, 16},    {{-2, 5, 1}, {-2.0001, 5, 7}, 16},
        {{0, 0, 0}, {1, 1, 1}, 3},        {{0, 0, 0}, {0, 2, 0}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.segments) + " sides, to " + std::to_string(c.p2.x) + " " +
                     std::to_string(c.p2.y) + " " + std::to_string(c.p2.z));
        const double r = 0.25;
        const TubeMesh tube = napravi_cilindar(c.p1, c.p2, r, c.segments);
        const std::size_t s = static_cast<std::size_t>(c.segments);
        ASSERT_EQ(tube.vertices.size(), 2 * s);
        ASSERT_EQ(tube.triangles.size(), 2 * s);
        const Point3 v = c.p2 - c.p1;
        for (std::size_t i = 0; i < s; ++i) {
            const Point3 a = tube.vertices[i];
            const Point3 b = tube.vertices[s + i];
            EXPECT_NEAR(distance_from_line(a, c.p1, c.p2), r, 1e-12);
            // Ring point i of the second end is that of the first moved along the edge.
            EXPECT_NEAR(norm((b - a) - v), 0.0, 1e-12);
            // The ring around p1 lies in the plane through p1 across the edge.
            EXPECT_NEAR(dot(a - c.p1, v), 0.0, 1e-12);
            const std::size_t next = (i + 1) % s;
            EXPECT_EQ(tube.triangles[2 * i], (TubeTriangle{i, next, next + s}));
            EXPECT_EQ(tube.triangles[2 * i + 1], (TubeTriangle{i, next + s, i + s}));
        }
        // Right-hand normals point away from the edge's line.
        for (const TubeTriangle& t : tube.triangles) {
            const Point3 p = tube.vertices[t[0]], q = tube.vertices[t[1]], w = tube.vertices[t[2]];
            const Point3 normal = cross(q - p, w - p);
            const Point3 centre = (1.0 / 3.0) * ((p + q) + w);
            const Point3 axis = v / norm(v);
            const Point3 outward = (centre - c.p1) - dot(centre - c.p1, axis) * axis;
            EXPECT_GT(dot(normal, outward), 0.0);
        }
    }
}

TEST(Tubes, ShortEdgesGetNoTube) {
    const struct {
        Point3 p2;
        std::size_t vertices;
    } cases[] = {{{0, 0, 0}, 0}, {{5e-9, 0, 0}, 0}, {{0, 0, -9.9e-9}, 0}, {{2e-8, 0, 0}, 32}, {{0, 3e-8, 0}, 32}};
    for (const auto& c : cases) {
        const TubeMesh tube = napravi_cilindar({0, 0, 0}, c.p2, RADIUS);
        EXPECT_EQ(tube.vertices.size(), c.vertices) << c.p2.x << " " << c.p2.y << " " << c.p2.z;
        EXPECT_EQ(tube.triangles.size(), c.vertices);
    }
    EXPECT_TRUE(napravi_cilindar({0, 0, 0}, {1, 0, 0}, RADIUS, 0).vertices.empty());
}

TEST(Tubes, DegenerateEdgesLeaveNoTraceInTheFile) {
    TempDir dir;
    const std::string vertices = "v 0 0 0\nv 0 0 1\nv 0 0 5e-9\nv 1 0 0\n";
    const std::string expected = run_stage(dir, vertices + "l 1 2\nl 1 4\n");
    const std::string got = run_stage(dir, vertices + "l 3 3\nl 1 2\nl 2 2\nl 1 3\nl 3 1\nl 1 4\nl 4 4\n");
    EXPECT_EQ(got, expected);
    const std::vector<std::string> lines = split_lines(got);
    ASSERT_EQ(lines.size(), 12u + 64u + 64u);
    // The second tube's triangles start right after the first tube's 32 vertices.
    EXPECT_EQ(lines[12 + 64 + 32], "3 32 33 49");
    EXPECT_EQ(lines.back(), "3 47 48 63");
}

TEST(Tubes, WireframeWithoutLinesGivesAnEmptyMesh) {
    TempDir dir;
    EXPECT_EQ(run_stage(dir, "v 0 0 0\nv 1 2 3\n"), header(0, 0));
    EXPECT_EQ(run_stage(dir, ""), header(0, 0));
}

TEST(Tubes, CoordinatesKeepFullDoublePrecision) {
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
    const TubeMesh tube = napravi_cilindar({0.1, 0.2, 0.3}, {1.7, -2.9, 4.1}, RADIUS);
    const std::vector<std::string> lines = split_lines(ply);
    ASSERT_EQ(lines.size(), 12u + 64u);
    for (std::size_t i = 0; i < 32; ++i) {
        const char* s = lines[12 + i].c_str();
        char* end = nullptr;
        const double x = std::strtod(s, &end);
        const double y = std::strtod(end, &end);
        const double z = std::strtod(end, &end);
        EXPECT_EQ((Point3{x, y, z}), tube.vertices[i]) << lines[12 + i];
    }
}

TEST(Tubes, EquivalentWireframeTextsGiveTheSameFile) {
    const std::string reference = "v 0 0 0\nv 0 0 1\nv 1 0 0\nl 1 2\nl 3 1\n";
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
    ASSERT_EQ(split_lines(expected).size(), 12u + 128u);
    for (const char* text : variants) {
        EXPECT_EQ(run_stage(dir, text), expected) << text;
    }
}

TEST(Tubes, BadWireframeFailsAndLeavesTheOldFile) {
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
        spit(ply, "stari sadrzaj\n");
        try {
            obj2ply_main_function(obj, 1);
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
    const SpiralFamily right = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const SpiralFamily left = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    generate_wireframe_from_intersections_cut(obj, right, left, find_intersections(right, left, 0.02).second, 2.0);

    const TubeWireframe wire = ucitaj_obj_vertices_i_ivice(obj);
    EXPECT_EQ(wire.vertices.size(), 192u);
    ASSERT_EQ(wire.edges.size(), 360u);
    std::size_t without_tube = 0;
    for (const auto& [a, b] : wire.edges) {
        without_tube += napravi_cilindar(wire.vertices[a], wire.vertices[b], RADIUS).vertices.empty();
    }
    EXPECT_EQ(without_tube, 24u);

    obj2ply_main_function(obj, 1);
    const std::string ply = slurp(dir.file("sarvel_dunak_ellipse.ply"));
    ASSERT_EQ(ply.substr(0, header(10752, 10752).size()), header(10752, 10752));
    const std::vector<std::string> lines = split_lines(ply);
    ASSERT_EQ(lines.size(), 12u + 2 * 10752u);
    EXPECT_EQ(lines[12 + 10752 - 1].substr(lines[12 + 10752 - 1].size() - 12), " 255 255 255");
    EXPECT_EQ(lines.back(), "3 10735 10736 10751");
}

}  // namespace
}  // namespace sarvel
