// Removing one edge of every pair of crossing edges; the grid-indexed removal
// against its exhaustive version on domes, random lattices, segment soups and
// awkward values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "common/file_io.h"
#include "support/test_support.h"
#include "surface/cleaning_check.h"
#include "surface/crossing_removal.h"

namespace sarvel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN as a coordinate does not disturb the comparison of results, because surviving edges are
// compared as vertex indices and not as points.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Three conditions are separated here: the lines must not be parallel, their closest points must
// fall within both segments, and the gap must be strictly below the tolerance. At a gap of 9e-06
// the pair crosses, at exactly 1e-05 it does not. The case beyond an end passes only 1e-06 away
// and is still no crossing, so the closest point is not pulled back to the end.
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
        // Swapping the segments and reversing both must not change the answer, since edges reach
        // the removal in arbitrary order and direction.
        EXPECT_EQ(segments_intersect(c.q2, c.q1, c.p2, c.p1), c.crosses) << c.name << " swapped";
    }
    // The gap of 0.5 is far above the default tolerance and passes only because 1.0 is given.
    EXPECT_TRUE(segments_intersect({0, 0, 0}, {2, 0, 0}, {1, -1, 0.5}, {1, 1, 0.5}, 1.0));
}

// Steepness runs from 0 for a level segment to pi / 2 for a vertical one, whichever end comes
// first. For 3, 4, -10 the horizontal length is 5 and the drop 10, giving atan(2). A segment of
// zero length gets pi / 2, so it ranks with the steepest when a crossing is resolved.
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
        // Compared exactly, without a margin: angles that are equal in theory must be equal as
        // doubles, or the rule for ties between edges would not apply.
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
        // Each segment gets two vertices of its own, even where its ends coincide with those of
        // another. No two edges share an index, so touching segments are still tested against each
        // other.
        edges.push_back({vertices.size() - 2, vertices.size() - 1});
    }
    const Edges kept = remove_crossing_edges_keep_horizontal_obj2stl(edges, vertices);
    EXPECT_EQ(kept, remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices));
    std::vector<std::size_t> positions;
    // Segment k holds vertices 2k and 2k + 1, so edge 4-5 maps back to position 2.
    for (const MergedEdge& e : kept) positions.push_back(e[0] / 2);
    return positions;
}

// The steeper edge of a crossing pair goes, and on equal angles the later one. Edges are settled
// in list order and a removed edge takes no further part, so the same three segments can leave
// different survivors. With horizontal, slope45, steeper, the slope goes first and the steeper
// edge has nothing left to cross. With slope45, steeper, horizontal, the slope removes the steeper
// edge and is then removed by the horizontal, leaving one.
TEST(CrossingRemoval, FlatterEdgeStaysGreedyInOrder) {
    const std::pair<Point3, Point3> horizontal = {{0, 0, 0}, {2, 0, 0}};
    const std::pair<Point3, Point3> slope45 = {{1, -1, -1}, {1, 1, 1}};
    // Meets slope45 at (1, 0.5, 0.5) but passes the horizontal edge at a distance of 0.5, so only
    // slope45 can remove it.
    const std::pair<Point3, Point3> steeper = {{0.9, 0.5, -0.5}, {1.1, 0.5, 1.5}};
    const std::pair<Point3, Point3> vertical = {{1, 0, -1}, {1, 0, 1}};
    const std::pair<Point3, Point3> stem = {{1, 0, 0}, {1, 1, 0}};
    // Runs along the horizontal edge from x = 1 to 2, yet parallel segments do not count as
    // crossing, so both stay.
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
    // Edge 0 comes first and ties with both stems at angle 0, so the later stems go. This happens
    // before 0-2 has its turn; that edge rises by 1e-06 and is therefore slightly steeper than the
    // stems. The copies of 0-1 stay because they share its vertices.
    const Edges edges = {{0, 1}, {0, 2}, {1, 0}, {0, 1}, {3, 4}, {4, 3}};
    // Only the stem crosses edge 0 (a T junction); its repeat is removed by edge 0 as well.
    EXPECT_EQ(remove_crossing_edges_keep_horizontal_obj2stl(edges, vertices), (Edges{{0, 1}, {0, 2}, {1, 0}, {0, 1}}));
    // Five vertices end at index 4. The index is checked even though a single edge has no partner
    // to cross.
    EXPECT_THROW(remove_crossing_edges_keep_horizontal_obj2stl({{0, 5}}, vertices), std::out_of_range);
}

// The default dome: 192 vertices, 360 lines.
ObjWireframe default_dome(const testing::TempDir& dir) {
    const SpiralFamily r = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const SpiralFamily l = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    const std::string path = dir.file("dome.obj");
    // The dome passes through a file on disk here, unlike the in-memory dome_wireframe, so the
    // writer and the reader of the file are covered as well.
    generate_wireframe_from_intersections_cut(path, r, l, find_intersections(r, l, 0.02).second, 2.0);
    return parse_obj_obj2stl(path);
}

TEST(Cleaning, DefaultDomeCounts) {
    testing::TempDir dir;
    const ObjWireframe raw = default_dome(dir);
    ASSERT_EQ(raw.vertices.size(), 192u);
    // Both input counts are asserted, not just expected, because the later counts mean nothing for
    // another dome.
    ASSERT_EQ(raw.edges.size(), 360u);
    const DeduplicatedVertices merged = deduplicate_vertices_obj2stl(raw.vertices);
    EXPECT_EQ(merged.verts.size(), 85u);
    for (std::size_t i = 0; i < merged.verts.size(); ++i) {
        for (std::size_t j = i + 1; j < merged.verts.size(); ++j) {
            // Merging compares each vertex with those already kept and adds it only if none is
            // closer than 0.1. The kept vertices are therefore pairwise at least that far apart,
            // with 0.1 itself allowed.
            EXPECT_GE(norm(merged.verts[i] - merged.verts[j]), 0.1) << i << " " << j;
        }
    }
    const Edges mapped = remap_edges_obj2stl(raw.edges, merged.idx_map);
    // The 24 missing lines had both ends merged into one vertex; remapping drops nothing else, and
    // repeated edges would still be counted.
    EXPECT_EQ(mapped.size(), 336u);
    EXPECT_EQ(remove_crossing_edges_keep_horizontal_obj2stl(mapped, merged.verts), mapped);
}

// The domes vary in spirals, segments, cut height and both tolerances. Merging is compared first,
// then its result feeds the removal, so the edges under test have the duplicates and near misses
// that real merging leaves.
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
        // An assertion failing inside the helper leaves only the helper; the removal checks below
        // still run.
        expect_same_merge(raw.vertices, c.merge_tol, what);
        const DeduplicatedVertices merged = deduplicate_vertices_obj2stl(raw.vertices, c.merge_tol);
        const Edges mapped = remap_edges_obj2stl(raw.edges, merged.idx_map);
        expect_same_removal(mapped, merged.verts, 1e-05, what);
        // A wide crossing distance makes the greedy pass remove many edges.
        expect_same_removal(mapped, merged.verts, 0.05, what + " crossing 0.05");
    }
}

// A jittered square lattice tilted in space: rows, columns and both diagonals
// of every square (the diagonals cross, or pass at about the crossing
// distance), with duplicated and reversed edges, T junctions and collinear
// overlaps sprinkled in, and the edges shuffled.
struct Lattice {
    // The side * side lattice points come first, row after row; the ends of lifted diagonals and
    // of the sprinkled edges are appended behind them, so lattice indices stay valid.
    std::vector<Point3> vertices;
    Edges edges;
};

// A negative gap means that each square draws its own lift from near_offsets; otherwise gap is the
// lift for all squares, and 0.0 makes the two diagonals of a square meet.
Lattice random_lattice(std::mt19937_64& gen, int side, double gap) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Lattice l;
    // Half of the lattices lie flat, so that the lifted diagonals pass the
    // others at a constant height.
    const bool flat = gen() % 2 == 0;
    const double tilt_x = flat ? 0.0 : unit(gen), tilt_y = flat ? 0.0 : unit(gen);
    // The values straddle the crossing distance of 1e-05, including the doubles right next to it,
    // where a different rounding in the two versions would show.
    const double near_offsets[] = {0.0, 9e-06, 1e-05, std::nextafter(1e-05, 0.0), std::nextafter(1e-05, 1.0),
                                   1.1e-05, 2e-05};
    const auto at = [&](int i, int j) { return static_cast<std::size_t>(i * side + j); };
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const double x = i * 0.1 + (gen() % 3 == 0 ? unit(gen) * 0.01 : 0.0);
            const double y = j * 0.1;
            // The height is computed from the jittered x, so the point moves within the tilted
            // plane and the diagonals of a square still meet, up to rounding.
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
                // Copies, not references: the push_back calls below may reallocate the vertices.
                const Point3 a = l.vertices[at(i + 1, j)], b = l.vertices[at(i, j + 1)];
                l.vertices.push_back({a.x, a.y, a.z + dz});
                l.vertices.push_back({b.x, b.y, b.z + dz});
                // With its own vertices this diagonal shares no index with the edges at the
                // corners. At a small enough lift it can therefore count as crossing those edges
                // too, not only the other diagonal.
                l.edges.push_back({l.vertices.size() - 2, l.vertices.size() - 1});
            }
        }
    }
    // Fixed before the loop, so sprinkled edges derive from lattice edges and not from one
    // another. A side of 4 gives 24 rows and columns plus 18 diagonals, so base is 42 and 4 edges
    // are added.
    const std::size_t base = l.edges.size();
    for (std::size_t k = 0; k < base / 10; ++k) {
        const MergedEdge e = l.edges[gen() % base];
        switch (gen() % 4) {
            case 0: l.edges.push_back(e); break;                 // duplicate
            case 1: l.edges.push_back({e[1], e[0]}); break;      // reversed
            case 2: {                                            // T junction on its middle
                const Point3 p = l.vertices[e[0]], q = l.vertices[e[1]];
                l.vertices.push_back({0.5 * (p.x + q.x), 0.5 * (p.y + q.y), 0.5 * (p.z + q.z)});
                // The stem is vertical and thus steeper than the lattice edge it stands on, so it
                // is the one to lose.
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
    // Only the edges are shuffled; the vertices keep their places, so the indices still hold. List
    // order matters because the removal is greedy.
    std::shuffle(l.edges.begin(), l.edges.end(), gen);
    return l;
}

TEST(CleaningIndex, CrossingRemovalSameAsExhaustiveOnLattices) {
    std::mt19937_64 gen(5);
    std::size_t removed = 0;
    for (int round = 0; round < 60; ++round) {
        const double gap = round % 3 == 0 ? 0.0 : -1.0;
        // Sides run from 4 to 17.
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
                // A copy, reversed or not, shares both vertices with its original, so copies never
                // remove one another; only edges outside the group can.
                edges.push_back(gen() % 4 == 0 ? MergedEdge{e[1], e[0]} : e);
            }
        }
        std::shuffle(edges.begin(), edges.end(), gen);
        const Edges kept = expect_same_removal(edges, l.vertices, 1e-05, "round " + std::to_string(round));
        // At least one edge must go in each round, or the comparison would prove little.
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
        // Every fourth round stretches the box to 1e6.
        const double scale = round % 4 == 0 ? 1e6 : 1.0;
        std::vector<Point3> vertices;
        Edges edges;
        const int count = 20 + static_cast<int>(gen() % 200);
        for (int k = 0; k < count; ++k) {
            const bool flat = gen() % 2 == 0;
            // One segment in ten may extend half the box along an axis, the others at most 0.025
            // of it.
            const double length = gen() % 10 == 0 ? 1.0 : 0.05;
            const Point3 p{unit(gen) * scale, unit(gen) * scale, flat ? 0.0 : unit(gen) * scale};
            const Point3 d{(unit(gen) - 0.5) * length * scale, (unit(gen) - 0.5) * length * scale,
                           flat ? 0.0 : (unit(gen) - 0.5) * length * scale};
            // The empty check must come first: it keeps the modulo below from dividing by zero on
            // the first segment.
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
        // At scale 1e6 these are 1e-05, 10 and 10000, from far below the segment lengths to a
        // sizeable part of them. At scale 1 the first two coincide.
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
        // The awkward point becomes vertex 6, which three of the edges below use. Edges 0-1 and
        // 2-3 pass 5e-07 apart, so at 1e-05 there is an ordinary crossing to resolve beside the
        // awkward ones.
        vertices.push_back(odd);
        const Edges edges = {{0, 1}, {6, 4}, {2, 3}, {4, 5}, {0, 6}, {6, 1}, {3, 4}};
        // Besides zero, negative and non-finite tolerances, some have squares that leave the
        // normal range of a double: 1e-160 squared is subnormal, 1e155 squared overflows to
        // infinity.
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
        // Only x and y are stretched, while z keeps its small lifts around 1e-05. Near 1e15
        // neighbouring doubles are 0.125 apart and near 1e17 they are 16 apart, so positions in
        // the plane are rounded far more coarsely than the tolerance. At 1e300 products of
        // coordinates overflow.
        for (Point3& p : l.vertices) p = {p.x * shift + shift, p.y * shift, p.z};
        expect_same_removal(l.edges, l.vertices, 1e-05, "shift " + std::to_string(shift));
    }
}

}  // namespace
}  // namespace sarvel
