/*
 * Checks the labelled DXF at three levels: the drawing in memory, the refusal of bad input before
 * a file is touched, and the saved file as another reader sees it. The same five triangles and
 * labels feed the first and the last of these. In both, triangle i owns two entities side by side,
 * its face at 2i and its number text at 2i + 1. Coordinates are compared exactly, which is why the
 * helpers repeat the arithmetic in single precision.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/labeled_dxf.h"
#include "analysis/type_colors.h"
#include "support/dxf_check.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// Packs the channels as red, green, blue from the high byte down: 1, 2, 3 gives 65536 + 512 + 3 =
// 66051.
std::uint32_t true_color(const Rgb& c) { return (c.red << 16) + (c.green << 8) + c.blue; }

// Every float has an exact double, so widening adds no error and the tests can use plain equality.
Point3 widened(const Point3f& p) { return {p.x, p.y, p.z}; }

// The single-precision mean of the corners, widened.
Point3 centre(const Triangle& t) {
    // The grouping of the sums is fixed because float addition depends on its order; another order
    // could change the last bit and fail the exact comparison.
    return {((t[0].x + t[1].x) + t[2].x) / 3.0f, ((t[0].y + t[1].y) + t[2].y) / 3.0f,
            ((t[0].z + t[1].z) + t[2].z) / 3.0f};
}

// Triangles 0 and 2 are the same 3-4-5 shape in different places, 3 is twice that size, and 4
// repeats the corners of 1 in another order. This fits the labels below.
const std::vector<Triangle> kTriangles = {
    {Point3f{0, 0, 0}, Point3f{3, 0, 0}, Point3f{0, 4, 0}},
    {Point3f{0.1f, 0.2f, 0.3f}, Point3f{1.7f, 0.25f, 0.1f}, Point3f{0.3f, 1.1f, 0.9f}},
    {Point3f{1, 1, 1}, Point3f{4, 1, 1}, Point3f{1, 5, 1}},
    {Point3f{0, 0, 2}, Point3f{6, 0, 2}, Point3f{0, 8, 2}},
    {Point3f{0.1f, 0.2f, 0.3f}, Point3f{0.3f, 1.1f, 0.9f}, Point3f{1.7f, 0.25f, 0.1f}},
};
const std::vector<int> kLabels = {1, 3, 1, 2, 3};

TEST(LabeledDxf, LayersFacesAndTextsInTriangleOrder) {
    const DxfDrawing d = labeled_drawing(kTriangles, kLabels);
    EXPECT_EQ(d.layers, (std::vector<std::string>{"TIP_1", "TIP_2", "TIP_3"}));

    // Type t takes colour t of the list for the largest type number.
    const std::vector<Rgb> colors = generate_colors(3);
    const auto& e = d.modelspace.entities;
    ASSERT_EQ(e.size(), 2 * kTriangles.size());
    for (std::size_t i = 0; i < kTriangles.size(); ++i) {
        const Triangle& t = kTriangles[i];
        const std::string layer = "TIP_" + std::to_string(kLabels[i]);
        const DxfEntity& face = e[2 * i];
        EXPECT_EQ(face.kind, DxfEntityKind::face3d) << i;
        EXPECT_EQ(face.layer, layer) << i;
        // The label itself is the index here, with no 1 taken off, so the list made for n types
        // must hold an entry at index n.
        EXPECT_EQ(face.true_color, true_color(colors[kLabels[i]])) << i;
        // A 3DFACE has four corners; a triangle fills the fourth by repeating its third.
        EXPECT_EQ(face.points, (std::array<Point3, 4>{widened(t[0]), widened(t[1]), widened(t[2]), widened(t[2])}));

        const DxfEntity& text = e[2 * i + 1];
        EXPECT_EQ(text.kind, DxfEntityKind::text) << i;
        EXPECT_EQ(text.layer, layer) << i;
        // The text carries no colour of its own, unlike the face before it.
        EXPECT_FALSE(text.true_color.has_value()) << i;
        EXPECT_EQ(text.text, std::to_string(kLabels[i])) << i;
        EXPECT_EQ(text.height, 0.1) << i;
        EXPECT_EQ(text.points[0], centre(t)) << i;
    }
}

TEST(LabeledDxf, SingleTriangleTakesColourOneAndCentreInSinglePrecision) {
    const DxfDrawing d = labeled_drawing({kTriangles[0]}, {1});
    ASSERT_EQ(d.modelspace.entities.size(), 2u);
    EXPECT_EQ(d.modelspace.entities[0].true_color, true_color(generate_colors(1)[1]));
    // The y mean is 4 / 3 rounded to a float and then widened. Computing it in double would give a
    // different number and fail here.
    EXPECT_EQ(d.modelspace.entities[1].points[0], (Point3{1.0, static_cast<double>(1.3333334f), 0.0}));
}

TEST(LabeledDxf, NoTrianglesFailBeforeAnythingIsSaved) {
    testing::TempDir dir;
    const std::string path = dir.file("kupola_labeled.dxf");
    // Known old content shows whether the export opened the file for writing before it refused the
    // input.
    testing::spit(path, "stari crtez\n");
    try {
        export_dxf({}, {}, path);
        FAIL() << "expected a failure";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("trougl"), std::string::npos) << e.what();
    }
    EXPECT_EQ(testing::slurp(path), "stari crtez\n");
    // Two labels for five triangles must be refused just as early.
    EXPECT_THROW(export_dxf(kTriangles, {1, 2}, path), std::invalid_argument);
    EXPECT_EQ(testing::slurp(path), "stari crtez\n");
}

TEST(LabeledDxf, ReadBackByAnIndependentReader) {
    testing::TempDir dir;
    const std::string path = dir.file("kupola_labeled.dxf");
    export_dxf(kTriangles, kLabels, path);
    const testing::DxfCheck c = testing::run_dxf_check(path);
    // Without the Python library there is nothing to read the file with, so the remaining checks
    // are skipped.
    if (c.ezdxf_missing) GTEST_SKIP() << "ezdxf is not installed";
    ASSERT_TRUE(c.read_error.empty()) << c.read_error;

    EXPECT_EQ(c.dxfversion, "AC1024");
    EXPECT_EQ(c.audit_errors, 0);
    // Repairs are counted besides errors, since a reader that mends a file silently would
    // otherwise hide a mistake in it.
    EXPECT_EQ(c.audit_fixes, 0);
    // Layer "0" is a standard part of a DXF file, so it appears in addition to the three type
    // layers.
    EXPECT_EQ(c.layers, (std::vector<std::string>{"0", "TIP_1", "TIP_2", "TIP_3"}));

    const std::vector<Rgb> colors = generate_colors(3);
    ASSERT_EQ(c.entities.size(), 2 * kTriangles.size());
    for (std::size_t i = 0; i < kTriangles.size(); ++i) {
        const Triangle& t = kTriangles[i];
        const std::string layer = "TIP_" + std::to_string(kLabels[i]);
        const testing::DxfCheckEntity& face = c.entities[2 * i];
        EXPECT_EQ(face.type, "3DFACE") << i;
        EXPECT_EQ(face.layer, layer) << i;
        EXPECT_EQ(face.true_color, static_cast<std::int64_t>(true_color(colors[kLabels[i]]))) << i;
        ASSERT_EQ(face.points.size(), 4u) << i;
        // For k = 3 the index is held at 2, the repeated corner.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(face.points[k], widened(t[std::min(k, 2)])) << i << " " << k;

        const testing::DxfCheckEntity& text = c.entities[2 * i + 1];
        EXPECT_EQ(text.type, "TEXT") << i;
        EXPECT_EQ(text.layer, layer) << i;
        EXPECT_FALSE(text.true_color.has_value()) << i;
        EXPECT_EQ(text.text, std::to_string(kLabels[i])) << i;
        EXPECT_EQ(text.height, 0.1) << i;
        // Exact equality after a trip through the file requires coordinates to be written with
        // enough digits to restore the double.
        EXPECT_EQ(text.insert, centre(t)) << i;
    }
}

}  // namespace
}  // namespace sarvel
