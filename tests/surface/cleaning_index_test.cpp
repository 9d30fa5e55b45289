// The grid-indexed merging and crossing removal against their exhaustive
// versions: identical merged vertices, merge maps and surviving edges on
// domes, random lattices and clouds, near ties and awkward values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "common/obj_reader.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "surface/cleaning.h"

namespace sarvel {
namespace {

using Edges = std::vector<MergedEdge>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

bool same_bits(const Point3& a, const Point3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same_merge(const std::vector<Point3>& raw, double tol, const std::string& what) {
    const DeduplicatedVertices fast = deduplicate_vertices_obj2stl(raw, tol);
    const DeduplicatedVertices plain = deduplicate_vertices_obj2stl_exhaustive(raw, tol);
    ASSERT_EQ(fast.idx_map, plain.idx_map) << what;
    ASSERT_EQ(fast.verts.size(), plain.verts.size()) << what;
    for (std::size_t j = 0; j < fast.verts.size(); ++j) ASSERT_TRUE(same_bits(fast.verts[j], plain.verts[j])) << what;
}

// Returns the surviving edges after checking that both passes agree.
Edges expect_same_removal(const Edges& edges, const std::vector<Point3>& vertices, double tol,
                          const std::string& what) {
    const Edges fast = remove_crossing_edges_keep_horizontal_obj2stl(edges, vertices, tol);
    const Edges plain = remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices, tol);
    EXPECT_EQ(fast, plain) << what;
    return plain;
}

// The dome wireframe as the surface stage reads it, built in memory.
ObjWireframe dome_wireframe(std::int64_t n, std::int64_t segs, double z_cut, double tol = 0.02) {
    const SpiralFamily r = generate_spiral_ellipse(n, segs, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const SpiralFamily l = generate_spiral_ellipse(n, segs, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    const std::string text = wireframe_obj_text(r, l, find_intersections(r, l, tol).second, z_cut);
    return parse_obj_text(text, "dome", VertexFields::exactly_three, LineRecords::whole_polyline);
}

TEST(CleaningIndex, SameAsExhaustiveOnDomes) {
    const struct {
        std::int64_t n, segs;
        double z_cut, intersection_tol, merge_tol;
    } cases[] = {
        {12, 12, 2.0, 0.02, 0.1}, {12, 12, 0.0, 0.02, 0.1}, {30, 30, 0.0, 0.02, 0.1}, {25, 40, 1.0, 0.02, 0.1},
        {40, 17, 0.0, 0.05, 0.1}, {20, 20, 3.5, 0.02, 0.3}, {20, 20, 0.0, 0.02, 0.01}, {7, 60, 0.0, 0.2, 0.1},
    };
    for (const auto& c : cases) {
        const std::string what = "n=" + std::to_string(c.n) + " segs=" + std::to_string(c.segs) +
                                 " z_cut=" + std::to_string(c.z_cut) + " tol=" + std::to_string(c.merge_tol);
        const ObjWireframe raw = dome_wireframe(c.n, c.segs, c.z_cut, c.intersection_tol);
        expect_same_merge(raw.vertices, c.merge_tol, what);
        const DeduplicatedVertices merged = deduplicate_vertices_obj2stl(raw.vertices, c.merge_tol);
        const Edges mapped = remap_edges_obj2stl(raw.edges, merged.idx_map);
        expect_same_removal(mapped, merged.verts, 1e-05, what);
        // A wide crossing distance makes the greedy pass remove many edges.
        expect_same_removal(mapped, merged.verts, 0.05, what + " crossing 0.05");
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

// A jittered square lattice tilted in space: rows, columns and both diagonals
// of every square (the diagonals cross, or pass at about the crossing
// distance), with duplicated and reversed edges, T junctions and collinear
// overlaps sprinkled in, and the edges shuffled.
struct Lattice {
    std::vector<Point3> vertices;
    Edges edges;
};

Lattice random_lattice(std::mt19937_64& gen, int side, double gap) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Lattice l;
    // Half of the lattices lie flat, so that the lifted diagonals pass the
    // others at a constant height.
    const bool flat = gen() % 2 == 0;
    const double tilt_x = flat ? 0.0 : unit(gen), tilt_y = flat ? 0.0 : unit(gen);
    const double near_offsets[] = {0.0, 9e-06, 1e-05, std::nextafter(1e-05, 0.0), std::nextafter(1e-05, 1.0),
                                   1.1e-05, 2e-05};
    const auto at = [&](int i, int j) { return static_cast<std::size_t>(i * side + j); };
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const double x = i * 0.1 + (gen() % 3 == 0 ? unit(gen) * 0.01 : 0.0);
            const double y = j * 0.1;
            l.vertices.push_back({x, y, tilt_x * x + tilt_y * y});
        }
    }
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            if (i + 1 < side) l.edges.push_back({at(i, j), at(i + 1, j)});
            if (j + 1 < side) l.edges.push_back({at(i, j), at(i, j + 1)});
            if (i + 1 < side && j + 1 < side) {
                l.edges.push_back({at(i, j), at(i + 1, j + 1)});
                // The other diagonal on its own two vertices, lifted by a
                // distance around the crossing distance.
                const double dz = gap < 0 ? near_offsets[gen() % 7] : gap;
                const Point3 a = l.vertices[at(i + 1, j)], b = l.vertices[at(i, j + 1)];
                l.vertices.push_back({a.x, a.y, a.z + dz});
                l.vertices.push_back({b.x, b.y, b.z + dz});
                l.edges.push_back({l.vertices.size() - 2, l.vertices.size() - 1});
            }
        }
    }
    const std::size_t base = l.edges.size();
    for (std::size_t k = 0; k < base / 10; ++k) {
        const MergedEdge e = l.edges[gen() % base];
        switch (gen() % 4) {
            case 0: l.edges.push_back(e); break;                 // duplicate
            case 1: l.edges.push_back({e[1], e[0]}); break;      // reversed
            case 2: {                                            // T junction on its middle
                const Point3 p = l.vertices[e[0]], q = l.vertices[e[1]];
                l.vertices.push_back({0.5 * (p.x + q.x), 0.5 * (p.y + q.y), 0.5 * (p.z + q.z)});
                l.vertices.push_back({0.5 * (p.x + q.x), 0.5 * (p.y + q.y), 0.5 * (p.z + q.z) + 0.07});
                l.edges.push_back({l.vertices.size() - 2, l.vertices.size() - 1});
                break;
            }
            default: {  // collinear overlap from the middle past the far end
                const Point3 p = l.vertices[e[0]], q = l.vertices[e[1]];
                l.vertices.push_back(p + 0.5 * (q - p));
                l.vertices.push_back(p + 1.5 * (q - p));
                l.edges.push_back({l.vertices.size() - 2, l.vertices.size() - 1});
            }
        }
    }
    std::shuffle(l.edges.begin(), l.edges.end(), gen);
    return l;
}

TEST(CleaningIndex, CrossingRemovalSameAsExhaustiveOnLattices) {
    std::mt19937_64 gen(5);
    std::size_t removed = 0;
    for (int round = 0; round < 60; ++round) {
        const double gap = round % 3 == 0 ? 0.0 : -1.0;
        const Lattice l = random_lattice(gen, 4 + static_cast<int>(gen() % 14), gap);
        const Edges kept = expect_same_removal(l.edges, l.vertices, 1e-05, "round " + std::to_string(round));
        removed += l.edges.size() - kept.size();
    }
    // The inputs do exercise the removal.
    EXPECT_GT(removed, 1000u);
}

// Lattices whose edges come in many copies (some reversed), interleaved in
// random order, and domes of one segment per spiral, where whole families of
// edges share both ends: copies are resolved together, with the same result.
TEST(CleaningIndex, CrossingRemovalSameAsExhaustiveWithManyCopies) {
    std::mt19937_64 gen(23);
    for (int round = 0; round < 30; ++round) {
        const double gap = round % 2 == 0 ? 0.0 : -1.0;
        const Lattice l = random_lattice(gen, 3 + static_cast<int>(gen() % 5), gap);
        Edges edges;
        for (const MergedEdge& e : l.edges) {
            const std::size_t copies = 1 + gen() % (round % 3 == 0 ? 40 : 8);
            for (std::size_t c = 0; c < copies; ++c) {
                edges.push_back(gen() % 4 == 0 ? MergedEdge{e[1], e[0]} : e);
            }
        }
        std::shuffle(edges.begin(), edges.end(), gen);
        const Edges kept = expect_same_removal(edges, l.vertices, 1e-05, "round " + std::to_string(round));
        EXPECT_LT(kept.size(), edges.size()) << round;
    }
    for (const std::int64_t n : {50, 401}) {
        const ObjWireframe raw = dome_wireframe(n, 1, 0.0);
        const DeduplicatedVertices merged = deduplicate_vertices_obj2stl(raw.vertices, 0.1);
        const Edges mapped = remap_edges_obj2stl(raw.edges, merged.idx_map);
        expect_same_removal(mapped, merged.verts, 1e-05, "segs 1, n " + std::to_string(n));
        expect_same_removal(mapped, merged.verts, 0.05, "segs 1, n " + std::to_string(n) + " crossing 0.05");
    }
}

// Random segments in a box, many of them in one plane so that they cross,
// some long enough to span many grid cells, some sharing ends.
TEST(CleaningIndex, CrossingRemovalSameAsExhaustiveOnSegmentSoups) {
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 40; ++round) {
        const double scale = round % 4 == 0 ? 1e6 : 1.0;
        std::vector<Point3> vertices;
        Edges edges;
        const int count = 20 + static_cast<int>(gen() % 200);
        for (int k = 0; k < count; ++k) {
            const bool flat = gen() % 2 == 0;
            const double length = gen() % 10 == 0 ? 1.0 : 0.05;
            const Point3 p{unit(gen) * scale, unit(gen) * scale, flat ? 0.0 : unit(gen) * scale};
            const Point3 d{(unit(gen) - 0.5) * length * scale, (unit(gen) - 0.5) * length * scale,
                           flat ? 0.0 : (unit(gen) - 0.5) * length * scale};
            if (!vertices.empty() && gen() % 5 == 0) {
                const std::size_t shared = gen() % vertices.size();
                vertices.push_back(vertices[shared] + d);
                edges.push_back({shared, vertices.size() - 1});
            } else {
                vertices.push_back(p);
                vertices.push_back(p + d);
                edges.push_back({vertices.size() - 2, vertices.size() - 1});
            }
        }
        for (double tol : {1e-05, 1e-05 * scale, 0.01 * scale}) {
            expect_same_removal(edges, vertices, tol, "round " + std::to_string(round) + " tol " + std::to_string(tol));
        }
    }
}

TEST(CleaningIndex, CrossingRemovalWithNonFiniteHugeAndOddTolerances) {
    const double big = std::numeric_limits<double>::max();
    // Two crossing edges (0-1, 2-3) and edges to awkward points.
    std::vector<Point3> base = {{0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 1e-06}, {1, 0, -1}, {1, 0.5, 1}};
    const std::vector<Point3> awkward = {{kInf, 0, 0}, {kNan, 1, 1},   {-kInf, kInf, 0}, {big, 0, 0},
                                         {-big, 0, 0}, {1e300, 1, 1}, {1, 1e300, -1e300}, {0.5, 1e-310, 0}};
    for (const Point3& odd : awkward) {
        std::vector<Point3> vertices = base;
        vertices.push_back(odd);
        const Edges edges = {{0, 1}, {6, 4}, {2, 3}, {4, 5}, {0, 6}, {6, 1}, {3, 4}};
        for (double tol : {1e-05, 0.0, -1e-05, kNan, kInf, 1e-160, 1e155, 1e300, 0.5}) {
            expect_same_removal(edges, vertices, tol,
                                std::to_string(odd.x) + " " + std::to_string(odd.y) + " tol " + std::to_string(tol));
        }
    }
    // Lattices far from the origin: coordinates whose rounding dwarfs the
    // crossing distance.
    std::mt19937_64 gen(3);
    for (double shift : {1e9, 1e15, 1e17, 1e300}) {
        Lattice l = random_lattice(gen, 6, -1.0);
        for (Point3& p : l.vertices) p = {p.x * shift + shift, p.y * shift, p.z};
        expect_same_removal(l.edges, l.vertices, 1e-05, "shift " + std::to_string(shift));
    }
}

}  // namespace
}  // namespace sarvel
