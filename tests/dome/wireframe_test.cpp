/*
 * Checks the OBJ text written for a dome of two mirrored spiral families, from record counts down
 * to exact index pairs. wire_text generates both families, finds their crossings and returns the
 * text; count_records splits that text into tallies and line pairs. The last test uses the writer
 * that takes a path, to see that a refused call leaves an existing file alone.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "common/file_io.h"
#include "common/number_format.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

struct ObjCounts {
    std::size_t vertices = 0;
    std::size_t lines = 0;
    std::vector<std::pair<int, int>> line_records;
};

// A record other than v or l, a blank line included, fails the calling test, but counting goes on
// and the tallies still come back.
ObjCounts count_records(const std::string& text) {
    ObjCounts c;
    std::istringstream in(text);
    std::string line;
    bool seen_line = false;
    while (std::getline(in, line)) {
        if (line.rfind("v ", 0) == 0) {
            EXPECT_FALSE(seen_line) << "vertex after line records";
            ++c.vertices;
        } else if (line.rfind("l ", 0) == 0) {
            seen_line = true;
            ++c.lines;
            int a, b;
            std::istringstream(line.substr(2)) >> a >> b;
            c.line_records.emplace_back(a, b);
        } else {
            ADD_FAILURE() << "unexpected record '" << line << "'";
        }
    }
    return c;
}

std::string wire_text(std::int64_t n, std::int64_t segs, double z_cut, double a = 4.0, double b = 4.0, double h = 5.0,
                      std::pair<double, double> c = {3.0, 0.0}, double tol = 0.02) {
    const auto r = generate_spiral_ellipse(n, segs, a, b, h, 1, c);
    const auto l = generate_spiral_ellipse(n, segs, a, b, h, -1, c);
    return wireframe_obj_text(r, l, find_intersections(r, l, tol).second, z_cut);
}

TEST(Wireframe, CountsOfTheDefaultDomeAtSeveralCuts) {
    // Each of the 24 spirals, 12 per family, keeps one vertex per level from the cut up, and there
    // is one ring line per vertex. At 2.0 eight levels stay: 24 * 8 = 192 vertices and 24 * 7 +
    // 192 = 360 lines. At 0.0 all 13 stay: 312 vertices, 288 + 312 = 600 lines.
    const struct {
        double z_cut;
        std::size_t vertices, lines;
    } cases[] = {{2.0, 192, 360}, {2.5, 168, 312}, {0.0, 312, 600}};
    for (const auto& c : cases) {
        const ObjCounts got = count_records(wire_text(12, 12, c.z_cut));
        EXPECT_EQ(got.vertices, c.vertices) << c.z_cut;
        EXPECT_EQ(got.lines, c.lines) << c.z_cut;
    }
    EXPECT_EQ(wire_text(12, 12, 6.0), "");
}

TEST(Wireframe, DefaultDomeStructure) {
    const std::string text = wire_text(12, 12, 2.0);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find("\r"), std::string::npos);
    const ObjCounts got = count_records(text);
    // 168 along-spiral lines (7 per spiral, right family first), then 192 ring lines.
    for (const auto& [a, b] : got.line_records) {
        EXPECT_GE(a, 1);
        EXPECT_LE(a, 192);
        EXPECT_GE(b, 1);
        EXPECT_LE(b, 192);
    }
    // The first vertex is the left spiral 0 point of level 5.
    const auto r = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const auto l = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    const Point3 p = l[0][5];
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "v " + format_double(p.x) + " " + format_double(p.y) + " " + format_double(p.z));
}

TEST(Wireframe, TwoSpiralsOfTwoSegments) {
    const std::string text = wire_text(2, 2, 0.0, 1.0, 1.0, 1.0, {0.0, 0.0});
    const ObjCounts got = count_records(text);
    EXPECT_EQ(got.vertices, 12u);
    // Eight pairs run along the four spirals, two per spiral, then twelve ring lines follow. A
    // ring of two points is closed like a longer one, so it gives its edge in both directions, as
    // {2, 3} and {3, 2}.
    EXPECT_EQ(got.line_records, (std::vector<std::pair<int, int>>{
                                    {2, 11}, {11, 7}, {3, 5}, {5, 8}, {1, 4}, {4, 6}, {9, 10}, {10, 12}, {2, 3}, {3, 2},
                                    {11, 5}, {5, 11}, {7, 8}, {8, 7}, {1, 9}, {9, 1}, {4, 10}, {10, 4}, {6, 12}, {12, 6}}));
    std::istringstream in(text);
    std::string line;
    for (int k = 1; k <= 12 && std::getline(in, line); ++k) {
        // These four vertices are where the spirals start; all lie on the origin, yet each keeps
        // an index of its own.
        if (k == 1 || k == 2 || k == 3 || k == 9) {
            std::istringstream v(line.substr(2));
            double x, y, z;
            v >> x >> y >> z;
            EXPECT_EQ(x, 0.0);
            EXPECT_EQ(y, 0.0);
            EXPECT_EQ(z, 0.0);
        }
    }
}

TEST(Wireframe, SingleSpiral) {
    const ObjCounts four = count_records(wire_text(1, 4, 0.0));
    EXPECT_EQ(four.vertices, 4u);
    // With one spiral per family a ring holds one point, so its closing line joins the vertex to
    // itself, as {2, 2}.
    EXPECT_EQ(four.line_records, (std::vector<std::pair<int, int>>{{2, 4}, {1, 3}, {2, 2}, {4, 4}, {1, 1}, {3, 3}}));
    const ObjCounts twelve = count_records(wire_text(1, 12, 2.0));
    EXPECT_EQ(twelve.vertices, 2u);
    EXPECT_EQ(twelve.line_records, (std::vector<std::pair<int, int>>{{2, 2}, {1, 1}}));
}

TEST(Wireframe, EmptyIndexMapFailsBeforeTheFileIsTouched) {
    testing::TempDir dir;
    const std::string path = dir.file("dome.obj");
    testing::spit(path, "old contents\n");
    const auto r = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const auto l = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    // A tolerance of zero gives a map with no crossings.
    const IndexMap empty = find_intersections(r, l, 0.0).second;
    EXPECT_THROW(generate_wireframe_from_intersections_cut(path, r, l, empty, 2.0), std::invalid_argument);
    EXPECT_EQ(testing::slurp(path), "old contents\n");
    // The map is filled here, so the call gets past that check and fails on the folder that does
    // not exist.
    EXPECT_THROW(generate_wireframe_from_intersections_cut(dir.file("missing/dome.obj"), r, l,
                                                           find_intersections(r, l, 0.02).second, 2.0),
                 FileError);
}

}  // namespace
}  // namespace sarvel
