/*
 * Checks how an analysis result and a wireframe become a glTF model, and how that model is saved.
 * Small fixtures supply five triangles with uneven type numbers and a three-edge wireframe, and
 * the tests compare the model built from them piece by piece. Colours are tested twice: as linear
 * values by themselves, and against the faces of the coloured PLY after conversion back to bytes.
 * The export test compares whole files with the encoder's output.
 */
#include "analysis/gltf_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "analysis/colored_ply.h"
#include "analysis/type_colors.h"
#include "common/file_io.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// The sRGB curve, to turn a linear channel back into the 8-bit colour.
int to_srgb_byte(double linear) {
    // The curve is linear near black and a power above that; rounding after scaling to 255 absorbs
    // the small error left by the two conversions.
    const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return static_cast<int>(std::lround(c * 255.0));
}

TEST(GltfModel, BaseColourIsThePlyColourInLinearLight) {
    struct Case {
        Rgb color;
        std::array<double, 4> linear;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0.0, 0.0, 0.0, 1.0}},
        {{255, 255, 255}, {1.0, 1.0, 1.0, 1.0}},
        {{10, 0, 0}, {10.0 / 255.0 / 12.92, 0.0, 0.0, 1.0}},  // the straight part of the curve
    };
    // The comparison is exact, so the expected 10 / 255 / 12.92 has to keep its order of
    // divisions.
    for (const Case& c : cases) EXPECT_EQ(gltf_base_color(c.color), c.linear);
    EXPECT_NEAR(gltf_base_color({128, 128, 128})[0], 0.2158605, 1e-7);
    // Every channel value comes back as itself through the sRGB curve.
    for (int v = 0; v <= 255; ++v) {
        // The loop counts in an int because an 8-bit counter would wrap from 255 to 0 and never
        // end; the narrowing happens here instead.
        const auto b = static_cast<std::uint8_t>(v);
        EXPECT_EQ(to_srgb_byte(gltf_base_color({b, 0, 0})[0]), v);
    }
}

// Five triangles of types 2, 1, 2, 4, 1 and a wireframe of three points.
AnalysisResult five_triangles() {
    AnalysisResult a;
    for (int i = 0; i < 5; ++i) {
        const float x = static_cast<float>(i);
        a.triangles.push_back({Point3f{x, 0, 0}, Point3f{x + 1, 0, 0.5f}, Point3f{x, 1, 1}});
    }
    // Type 3 is left out and the types are not in order, so grouping by sorted type gives a
    // different result from both facet order and plain numbering.
    a.grouping.labels = {2, 1, 2, 4, 1};
    return a;
}

// Edges count points from 0, and the three of them close a loop.
ObjWireframe three_points() { return {{{0, 0, 0}, {1, 0, 0.1}, {0, 1, 2}}, {{0, 1}, {1, 2}, {2, 0}}}; }

TEST(GltfModel, OnePrimitivePerTypeInTypeOrderWithTheTrianglesInFacetOrder) {
    const AnalysisResult a = five_triangles();
    const GltfModel m = dome_gltf_model(a, three_points());
    EXPECT_EQ(m.root_name, "Kupola");
    EXPECT_EQ(m.root_rotation, Z_UP_TO_Y_UP);

    // Colours go by a type's place among the types present, not by its number: type 4 comes third
    // and takes colors[2].
    const std::vector<Rgb> colors = generate_colors(3);
    ASSERT_EQ(m.materials.size(), 4u);
    const char* names[] = {"TIP_1", "TIP_2", "TIP_4"};
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(m.materials[p].name, names[p]);
        EXPECT_EQ(m.materials[p].base_color, gltf_base_color(colors[p]));
        EXPECT_TRUE(m.materials[p].double_sided);
    }
    EXPECT_EQ(m.materials[3].name, "IVICE");
    // Red in the edge material must be nearly black in linear light.
    EXPECT_LT(m.materials[3].base_color[0], 0.05);

    ASSERT_EQ(m.meshes.size(), 2u);
    EXPECT_EQ(m.meshes[0].name, "Povrsina");
    const std::vector<GltfPrimitive>& parts = m.meshes[0].primitives;
    ASSERT_EQ(parts.size(), 3u);
    // From the labels 2, 1, 2, 4, 1, type 1 owns facets 1 and 4, type 2 owns 0 and 2, and type 4
    // owns 3.
    const std::vector<std::vector<std::size_t>> members = {{1, 4}, {0, 2}, {3}};
    const std::int64_t type_numbers[] = {1, 2, 4};
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(parts[p].mode, GltfMode::flat_triangles);
        EXPECT_EQ(parts[p].material, static_cast<int>(p));
        std::vector<Point3f> corners;
        // Corners are expected three per triangle and unmerged, in facet order within the type.
        for (std::size_t i : members[p]) corners.insert(corners.end(), a.triangles[i].begin(), a.triangles[i].end());
        EXPECT_EQ(parts[p].positions, corners) << p;
        // This compares ordered lists of pairs, so "tip" has to come before "broj_trouglova".
        EXPECT_EQ(parts[p].extras,
                  (std::vector<std::pair<std::string, std::int64_t>>{
                      {"tip", type_numbers[p]}, {"broj_trouglova", static_cast<std::int64_t>(members[p].size())}}));
    }

    EXPECT_EQ(m.meshes[1].name, "Ivice");
    ASSERT_EQ(m.meshes[1].primitives.size(), 1u);
    const GltfPrimitive& lines = m.meshes[1].primitives[0];
    EXPECT_EQ(lines.mode, GltfMode::lines);
    // The edge material follows the three type materials, which puts it at index 3.
    EXPECT_EQ(lines.material, 3);
    EXPECT_EQ(lines.positions, (std::vector<Point3f>{{0, 0, 0}, {1, 0, 0.1f}, {0, 1, 2}}));
    // The edge pairs are flattened, two indices per line segment.
    EXPECT_EQ(lines.indices, (std::vector<std::uint32_t>{0, 1, 1, 2, 2, 0}));
}

// Each triangle's material colour is the colour of its face in the coloured PLY.
TEST(GltfModel, ColoursMatchTheColouredPlyFaceByFace) {
    const AnalysisResult a = five_triangles();
    const GltfModel m = dome_gltf_model(a, three_points());
    std::istringstream ply(colored_ply_text(a.triangles, a.grouping.labels));
    std::string line;
    // The empty body is intended: the condition itself reads lines until the header's last one or
    // the end of the text.
    while (std::getline(ply, line) && line != "end_header") {
    }
    // Neighbouring triangles meet at the same x and y but at heights 0.5 and 0, so no corners
    // merge and there are 15 vertex lines to pass.
    for (std::size_t i = 0; i < a.triangles.size() * 3; ++i) std::getline(ply, line);  // vertices are unmerged here
    for (std::size_t i = 0; i < a.triangles.size(); ++i) {
        int count = 0, v0 = 0, v1 = 0, v2 = 0, r = 0, g = 0, b = 0;
        ply >> count >> v0 >> v1 >> v2 >> r >> g >> b;
        ASSERT_EQ(count, 3);
        const std::string name = "TIP_" + std::to_string(a.grouping.labels[i]);
        const GltfMaterial* material = nullptr;
        // The material is looked up by name because materials stand in type order while the PLY
        // faces stand in facet order.
        for (const GltfMaterial& candidate : m.materials)
            if (candidate.name == name) material = &candidate;
        ASSERT_NE(material, nullptr) << name;
        EXPECT_EQ(to_srgb_byte(material->base_color[0]), r) << i;
        EXPECT_EQ(to_srgb_byte(material->base_color[1]), g) << i;
        EXPECT_EQ(to_srgb_byte(material->base_color[2]), b) << i;
    }
}

TEST(GltfModel, NoEdgesNoWireframeNodeAndBadInputIsRefused) {
    ObjWireframe bare = three_points();
    // The points stay and the edges go, which shows that the edges alone decide whether the second
    // mesh and its material exist.
    bare.edges.clear();
    const GltfModel m = dome_gltf_model(five_triangles(), bare);
    ASSERT_EQ(m.meshes.size(), 1u);
    EXPECT_EQ(m.materials.size(), 3u);

    // Three points allow indices 0 to 2, so 3 is the first one too high and -1 the first one too
    // low.
    for (const std::array<std::int64_t, 2> edge : {std::array<std::int64_t, 2>{0, 3}, {-1, 1}}) {
        ObjWireframe w = three_points();
        w.edges.push_back(edge);
        EXPECT_THROW(dome_gltf_model(five_triangles(), w), std::invalid_argument);
    }
    AnalysisResult short_labels = five_triangles();
    // Four labels are left for five triangles.
    short_labels.grouping.labels.pop_back();
    EXPECT_THROW(dome_gltf_model(short_labels, three_points()), std::invalid_argument);
}

TEST(GltfModel, ExportWritesTheEncodedModel) {
    testing::TempDir dir;
    const std::string path = dir.file("kupola.glb");
    export_gltf_model(path, five_triangles(), three_points());
    EXPECT_EQ(testing::slurp(path), encode_glb(dome_gltf_model(five_triangles(), three_points())));
    EXPECT_THROW(export_gltf_model(dir.file("nema/kupola.glb"), five_triangles(), three_points()), FileError);

    // Input that makes no model: the failure names the file, which stays as it was.
    ObjWireframe bad = three_points();
    // Index 9 points past the three points. Building the model directly reports this as
    // std::invalid_argument, while the export is expected to report a GltfError.
    bad.edges.push_back({0, 9});
    try {
        export_gltf_model(path, five_triangles(), bad);
        ADD_FAILURE() << "no exception";
    } catch (const GltfError& e) {
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the path.
        EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
    }
    // The good file from the first export must still be there, byte for byte.
    EXPECT_EQ(testing::slurp(path), encode_glb(dome_gltf_model(five_triangles(), three_points())));
}

}  // namespace
}  // namespace sarvel
