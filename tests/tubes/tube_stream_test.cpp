// The streamed tube PLY (frames regenerated into rows, formatted in blocks on
// several threads) against the plain path: the whole mesh built by
// napravi_cevi and formatted in one piece. The bytes must be the same.

#include <gtest/gtest.h>

#include <algorithm>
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

// The dome wireframe as the tube stage reads it.
TubeWireframe dome(const TempDir& dir, std::int64_t n, std::int64_t segs, double z_cut) {
    const SpiralFamily right = generate_spiral_ellipse(n, segs, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const SpiralFamily left = generate_spiral_ellipse(n, segs, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    const std::string path = dir.file("dome.obj");
    generate_wireframe_from_intersections_cut(path, right, left, find_intersections(right, left, 0.02).second, z_cut);
    return ucitaj_obj_vertices_i_ivice(path);
}

TEST(TubeStream, SameBytesAsTheWholeMesh) {
    TempDir dir;
    const TubeWireframe small = {{{0, 0, 0}, {0, 0, 1}, {0, 0, 5e-9}, {1, 2, 3}, {-4, 0.5, 2}},
                                 {{0, 1}, {2, 2}, {0, 2}, {3, 4}, {4, 3}, {1, 3}, {3, 3}}};
    const TubeWireframe default_dome = dome(dir, 12, 12, 2.0);
    const TubeWireframe flat_dome = dome(dir, 7, 30, 0.0);
    const struct {
        const char* name;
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
        const TubeMesh mesh = napravi_cevi(c.wire, c.radius, c.segments);
        const std::string path = dir.file("cevi.ply");
        sacuvaj_cevi_ply(napravi_okvire_cevi(c.wire), path, c.colour, c.radius, c.segments);
        EXPECT_EQ(slurp(path), tube_ply_text(mesh.vertices, mesh.triangles, c.colour)) << c.name;
    }
}

// A dome large enough that both the streamed rows and sacuvaj_ply's output
// span many blocks and chunks.
TEST(TubeStream, LargeDomeIsTheSameAcrossBlocks) {
    TempDir dir;
    const TubeWireframe wire = dome(dir, 40, 40, 0.0);
    const std::vector<TubeFrame> frames = napravi_okvire_cevi(wire);
    ASSERT_GT(frames.size(), 6000u);
    const TubeMesh mesh = napravi_cevi(wire);
    ASSERT_EQ(mesh.vertices.size(), 32 * frames.size());
    const std::string expected = tube_ply_text(mesh.vertices, mesh.triangles, {255, 255, 255});
    ASSERT_GT(expected.size(), std::size_t{16} << 20);

    sacuvaj_cevi_ply(frames, dir.file("streamed.ply"), {255, 255, 255});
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
    StopFlag stop{true};
    EXPECT_THROW(sacuvaj_cevi_ply(napravi_okvire_cevi(wire), path, {255, 255, 255}, RADIUS, CYLINDER_SEGMENTS, &stop),
                 RunStopped);
    EXPECT_EQ(slurp(path), "stari fajl");
    EXPECT_EQ(testing::names_in(dir.path()), (std::vector<std::string>{"cevi.ply", "dome.obj"}));
    // An unset flag changes nothing.
    stop = false;
    sacuvaj_cevi_ply(napravi_okvire_cevi(wire), path, {255, 255, 255}, RADIUS, CYLINDER_SEGMENTS, &stop);
    const TubeMesh mesh = napravi_cevi(wire);
    EXPECT_TRUE(slurp(path) == tube_ply_text(mesh.vertices, mesh.triangles, {255, 255, 255}));
}

TEST(TubeStream, UnwritableTargetFailsAndLeavesNoFile) {
    TempDir dir;
    const std::vector<TubeFrame> frames = napravi_okvire_cevi({{{0, 0, 0}, {1, 0, 0}}, {{0, 1}}});
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing directory", dir.file("nema/cevi.ply")},
        {"a directory", dir.path().string()},
    };
    for (const auto& c : cases) {
        try {
            sacuvaj_cevi_ply(frames, c.path, {255, 255, 255});
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
        }
    }
    // Nothing but the directory's own contents: no temporary file is left.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace sarvel
