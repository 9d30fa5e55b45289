/*
 * Pins the text of the coloured PLY: its header, the merging of shared corners, the vertex
 * numbering and the colour on each face line. Most expectations are built as literal text, so a
 * change of order or number format shows up at once. The last two tests go through a real file,
 * one comparing it with the in-memory text and the other handing it to an outside program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "analysis/colored_ply.h"
#include "analysis/type_colors.h"
#include "common/file_io.h"
#include "common/number_format.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// Takes the merged vertex count, not three per triangle. The property order matters, since the
// body lines give x y z and then the corner list followed by the colour.
std::string ply_header(std::size_t vertices, std::size_t faces) {
    return "ply\nformat ascii 1.0\nelement vertex " + std::to_string(vertices) +
           "\nproperty float x\nproperty float y\nproperty float z\nelement face " + std::to_string(faces) +
           "\nproperty list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\n"
           "property uchar blue\nend_header\n";
}

std::string rgb_text(const Rgb& c) {
    return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
}

TEST(ColoredPly, SharedCornersAndTypeColours) {
    // Two triangles share the diagonal p0 to p2, so six corners become four vertices. They are
    // numbered as first met, which gives the faces 0 1 2 and 0 2 3.
    const Point3f p0{0, 0, 0}, p1{1, 0, 0}, p2{1, 1, 0.5f}, p3{0, 1, 0};
    const auto colors = generate_colors(2);
    // Type t takes colour t - 1.
    EXPECT_EQ(colored_ply_text({{p0, p1, p2}, {p0, p2, p3}}, {2, 1}),
              ply_header(4, 2) + "0.0 0.0 0.0\n1.0 0.0 0.0\n1.0 1.0 0.5\n0.0 1.0 0.0\n" + "3 0 1 2 " +
                  rgb_text(colors[1]) + "\n3 0 2 3 " + rgb_text(colors[0]) + "\n");
}

TEST(ColoredPly, NoTrianglesGiveEmptyElements) { EXPECT_EQ(colored_ply_text({}, {}), ply_header(0, 0)); }

TEST(ColoredPly, CornersMergeByTheirEightPlaceKey) {
    // The next float above 0.001 is about 1.2e-10 away, far less than a step in the eighth decimal
    // place, so both must get one key.
    const float near_milli = std::nextafter(0.001f, 1.0f);
    const struct {
        const char* what;
        Point3f first, second;
        std::size_t vertices;
        std::string first_written;
    } cases[] = {
        {"equal", {1, 2, 3}, {1, 2, 3}, 4, "1.0 2.0 3.0"},
        {"minus zero", {-0.0f, 2, 3}, {0.0f, 2, 3}, 4, "-0.0 2.0 3.0"},
        {"below the eighth place", {0.001f, 2, 3}, {near_milli, 2, 3}, 4, "0.001 2.0 3.0"},
        {"apart", {1, 2, 3}, {1, 2, 3.001f}, 5, "1.0 2.0 3.0"},
        // The written coordinates are the rounded ones.
        {"rounded", {0.123456789f, 2, 3}, {0.123456789f, 2, 3}, 4,
         format_float(std::nearbyint(0.123456789f * 1e8f) / 1e8f) + " 2.0 3.0"},
    };
    for (const auto& c : cases) {
        // Both triangles hold (6, 5, 5), so the file has four vertices when first and second merge
        // and five when they stay apart.
        const std::vector<Triangle> triangles = {{c.first, {5, 5, 5}, {6, 5, 5}}, {c.second, {6, 5, 5}, {5, 6, 5}}};
        const std::string text = colored_ply_text(triangles, {1, 1});
        EXPECT_NE(text.find("element vertex " + std::to_string(c.vertices) + "\n"), std::string::npos) << c.what;
        // "end_header" and its newline take 11 characters, so body is where the first vertex line
        // begins.
        const std::size_t body = text.find("end_header\n") + 11;
        // The first corner met supplies the written text: minus zero merges with zero but is still
        // written as -0.0.
        EXPECT_EQ(text.substr(body, text.find('\n', body) - body), c.first_written) << c.what;
    }
    EXPECT_EQ(round_vertex_coordinate(0.123456789f), std::nearbyint(0.123456789f * 1e8f) / 1e8f);
}

TEST(ColoredPly, OnePointInFiveTrianglesIsWrittenOnce) {
    // The five triangles meet at the apex (0, 0, 1), and neighbours share a rim point. One apex
    // and rim points at x = 0 to 5 make seven vertices out of fifteen corners.
    std::vector<Triangle> fan;
    for (int i = 0; i < 5; ++i) {
        const float x = static_cast<float>(i);
        fan.push_back({Point3f{0, 0, 1}, Point3f{x, 1, 0}, Point3f{x + 1, 1, 0}});
    }
    const std::string text = colored_ply_text(fan, {1, 2, 3, 1, 2});
    EXPECT_NE(text.find("element vertex 7\n"), std::string::npos);
    const auto colors = generate_colors(3);
    // The apex keeps number 0 while the rim numbers climb by one per triangle, and the fourth face
    // returns to the first colour because its type is 1 again.
    EXPECT_NE(text.find("3 0 1 2 " + rgb_text(colors[0]) + "\n3 0 2 3 " + rgb_text(colors[1]) + "\n3 0 3 4 " +
                        rgb_text(colors[2]) + "\n3 0 4 5 " + rgb_text(colors[0]) + "\n"),
              std::string::npos);
}

TEST(ColoredPly, ExportWritesTheFileOrFailsClearly) {
    testing::TempDir dir;
    // One triangle without a label must be refused, as its face would have no colour.
    EXPECT_THROW(colored_ply_text({{Point3f{}, Point3f{}, Point3f{}}}, {}), std::invalid_argument);

    const std::string path = dir.file("kupola_romb.ply");
    const std::vector<Triangle> triangles = {{Point3f{0, 0, 0}, Point3f{1, 0, 0}, Point3f{0, 1, 0}}};
    export_colored_ply(triangles, {1}, path);
    EXPECT_EQ(testing::slurp(path), colored_ply_text(triangles, {1}));
    // The folder nema is not there, so the file can't be created.
    EXPECT_THROW(export_colored_ply(triangles, {1}, dir.file("nema/kupola_romb.ply")), FileError);
}

// An independent reader opens the file with the right counts.
TEST(ColoredPly, AssimpReadsTheCounts) {
    // The shell lookup lets machines without the tool skip this test instead of failing it.
    if (std::system("command -v assimp >/dev/null 2>&1") != 0) GTEST_SKIP() << "assimp is not installed";
    testing::TempDir dir;
    std::vector<Triangle> triangles;
    std::vector<int> labels;
    // Six unit squares in a row, cut into two triangles apiece, give the 12 faces looked for at
    // the end.
    for (int i = 0; i < 6; ++i) {
        const float x = static_cast<float>(i);
        triangles.push_back({Point3f{x, 0, 0}, Point3f{x + 1, 0, 0}, Point3f{x, 1, 0}});
        triangles.push_back({Point3f{x + 1, 0, 0}, Point3f{x + 1, 1, 0}, Point3f{x, 1, 0}});
        labels.push_back(1);
        labels.push_back(2);
    }
    const std::string path = dir.file("romb.ply");
    export_colored_ply(triangles, labels, path);
    const std::string out = dir.file("info.txt");
    // Both output streams go into one file, so a failed run can show what the tool said.
    ASSERT_EQ(std::system(("assimp info '" + path + "' >'" + out + "' 2>&1").c_str()), 0) << testing::slurp(out);
    const std::string info = testing::slurp(out);
    EXPECT_NE(info.find("Faces:              12"), std::string::npos) << info;
}

}  // namespace
}  // namespace sarvel
