// Reading the wireframe, merging near-coincident vertices and rewriting the
// edges; the grid-indexed merging against its exhaustive version on domes,
// clouds with near ties and awkward values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "common/file_io.h"
#include "support/test_support.h"
#include "surface/cleaning_check.h"
#include "surface/vertex_merging.h"

namespace sarvel {
namespace {

using RawEdge = std::array<std::int64_t, 2>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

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

TEST(DistinctEdges, EachUnorderedPairOnceInAscendingOrder) {
    EXPECT_EQ(distinct_edges({{3, 1}, {1, 3}, {0, 2}, {1, 3}, {2, 2}, {2, 0}, {0, 1}}),
              (Edges{{0, 1}, {0, 2}, {1, 3}, {2, 2}}));
    EXPECT_TRUE(distinct_edges({}).empty());
}

TEST(Remap, DropsCollapsedEdgesAndKeepsRepeats) {
    const std::vector<std::size_t> idx_map = {0, 0, 1, 2};
    const std::vector<RawEdge> raw = {{0, 1}, {1, 2}, {2, 3}, {3, 2}, {0, 2}, {2, 2}};
    EXPECT_EQ(remap_edges_obj2stl(raw, idx_map), (Edges{{0, 1}, {1, 2}, {2, 1}, {0, 1}}));
    EXPECT_TRUE(remap_edges_obj2stl({}, {}).empty());
}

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


// Clouds built by stepping from earlier points by exactly tol, the doubles
// next to it, random distances within reach, exact duplicates and far points,
// at several scales, so that first fit and nearest often differ.
TEST(CleaningIndex, MergingSameAsExhaustiveOnCloudsWithNearTies) {
    std::mt19937_64 gen(77);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int round = 0; round < 200; ++round) {
        const double tol = round % 4 == 0 ? 1e-05 : (round % 4 == 1 ? 1.0 : 0.1);
        const double scale = round % 5 == 0 ? 1e7 : (round % 5 == 1 ? 1e-3 : 3.0 * tol);
        std::vector<Point3> raw;
        const int count = 5 + static_cast<int>(gen() % 150);
        for (int k = 0; k < count; ++k) {
            const int kind = static_cast<int>(gen() % 7);
            if (kind == 0 || raw.empty()) {
                raw.push_back({unit(gen) * scale, unit(gen) * scale, unit(gen) * scale});
                continue;
            }
            const Point3 p = raw[gen() % raw.size()];
            Point3 q = p;
            if (kind <= 3) {
                const double step = kind == 1 ? tol : std::nextafter(tol, kind == 2 ? 0.0 : 1.0);
                double& axis = gen() % 3 == 0 ? q.x : (gen() % 2 ? q.y : q.z);
                axis += gen() % 2 ? step : -step;
            } else if (kind == 4) {
                // Along a diagonal: the distance rounds to about tol.
                const double s = tol / std::sqrt(3.0);
                q = {p.x + s, p.y - s, p.z + s};
            } else if (kind == 5) {
                q = {p.x + unit(gen) * tol, p.y + unit(gen) * tol, p.z + unit(gen) * tol};
            }
            raw.push_back(q);
        }
        expect_same_merge(raw, tol, "round " + std::to_string(round));
    }
}

// Pairs of points whose distance sweeps the doubles around tol, along an axis
// and along diagonals: merging must agree with the exhaustive version on
// every single one, however the distance rounds.
TEST(CleaningIndex, MergingAgreesAtTheReachToTheLastBit) {
    for (double tol : {0.1, 0.3, 0.7, 1e-05, 7.0, 1e-150}) {
        std::vector<Point3> raw;
        double d = tol;
        for (int k = 0; k < 48; ++k) d = std::nextafter(d, 0.0);
        for (int k = 0; k < 96; ++k, d = std::nextafter(d, 1.0)) {
            const Point3 base{1.0 + k, 0.5, -2.0};
            raw.push_back(base);
            raw.push_back({base.x + d, base.y, base.z});
            raw.push_back({base.x, base.y - d / std::sqrt(2.0), base.z + d / std::sqrt(2.0)});
            raw.push_back({base.x - d / std::sqrt(3.0), base.y + d / std::sqrt(3.0), base.z - d / std::sqrt(3.0)});
        }
        expect_same_merge(raw, tol, "tol " + std::to_string(tol));
    }
}

// Runs of close copies, as the dome lists the copies of one lattice point:
// each run starts just beyond reach of the previous one, and its copies drift
// towards or away from it by amounts around the gap, so that whether an
// earlier merged vertex comes within reach changes from copy to copy.
TEST(CleaningIndex, MergingRunsOfCopiesDriftingAcrossTheReach) {
    std::mt19937_64 gen(19);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int round = 0; round < 120; ++round) {
        const double tol = round % 3 == 0 ? 0.1 : (round % 3 == 1 ? 1.0 : 1e-05);
        const double gaps[] = {0.0, std::nextafter(tol, 2 * tol) - tol, 1e-12 * tol, 0.01 * tol, 0.2 * tol};
        const double gap = gaps[gen() % 5];
        std::vector<Point3> raw;
        Point3 start{unit(gen), unit(gen), unit(gen)};
        const Point3 step{tol + gap, 0.0, 0.0};
        for (int run = 0; run < 30; ++run) {
            start = start + step;
            raw.push_back(start);
            const int copies = 1 + static_cast<int>(gen() % 6);
            for (int c = 0; c < copies; ++c) {
                const double drift = gaps[gen() % 5] * (gen() % 2 ? 1.0 : -1.0) * (gen() % 3 ? 1.0 : 1.5);
                const double side = gen() % 2 ? unit(gen) * 0.3 * tol : 0.0;
                raw.push_back({start.x + drift, start.y + side, start.z});
            }
            // Now and then a run bends back towards an earlier run.
            if (gen() % 7 == 0) start = start - 2.0 * step + Point3{0.0, tol * 0.9, 0.0};
        }
        expect_same_merge(raw, tol, "round " + std::to_string(round));
    }
}

TEST(CleaningIndex, MergingWithNonFiniteAndHugeValues) {
    const double big = std::numeric_limits<double>::max();
    const std::vector<Point3> raw = {
        {0, 0, 0},      {kInf, 0, 0},    {0.05, 0, 0},  {kNan, 0, 0},      {kInf, 0, 0},   {-kInf, kNan, 1},
        {1e20, 0, 0},   {1e20, 0.05, 0}, {1e20, 0, 0},  {big, big, big},   {-big, 0, 0},   {big, big, big},
        {4e15, 0, 0},   {4e15, 0, 0.5},  {0.2, 0, 0},   {1e-310, 0, 0},    {0, 0, 1e-310}, {0.09, 0.0, 0.0},
        {1e17, 1, 1},   {1e17, 1, 1.05}, {0.3, kInf, 0}, {-1e300, 0, 1e300}, {0.25, 0, 0},
    };
    const double tols[] = {0.1, 1.0, 0.0, -0.1, kNan, kInf, -kInf, 1e-160, 1e155, 1e150, 1e300, 1e-150, 5e-324};
    for (double tol : tols) {
        expect_same_merge(raw, tol, "tol " + std::to_string(tol));
        // The same values in another order: a non-finite or huge first point.
        std::vector<Point3> reversed(raw.rbegin(), raw.rend());
        expect_same_merge(reversed, tol, "reversed, tol " + std::to_string(tol));
    }
}

}  // namespace
}  // namespace sarvel
