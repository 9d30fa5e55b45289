/*
 * Writes small models as binary glTF and checks the result from several sides. tinygltf loads the
 * file back for a comparison with the input, the container's bytes are read directly, and the
 * Khronos validator judges the file when it is installed. One shared model feeds these tests, and
 * the refusal tests spoil a fresh copy of it in one place each. Facet normals are checked on their
 * own, including against the STL writer's.
 */
#include "formats/gltf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/file_io.h"
#include "formats/stl.h"
#include "support/gltf_check.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// Two meshes: "Plohe" with two triangle primitives (the second one of two
// triangles, the first one degenerate), "Linije" with a polyline of three
// segments over four points.
GltfModel small_model() {
    GltfModel m;
    m.generator = "test";
    m.root_name = "Koren";
    // glTF has Y pointing up. The points stay in their own Z-up axes, and the root node's rotation
    // turns the whole scene.
    m.root_rotation = Z_UP_TO_Y_UP;
    m.materials = {{"CRVENA", {1.0, 0.0, 0.0, 1.0}, 0.0, 0.8, true},
                   {"TAMNA", {0.02, 0.02, 0.02, 1.0}, 0.0, 1.0, false}};
    GltfPrimitive one;
    one.positions = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0.5f}};
    one.material = 0;
    one.extras = {{"tip", 1}, {"broj_trouglova", 1}};
    GltfPrimitive two;
    // Six corners make two triangles. The first has two equal corners and so no area, and the
    // second has negative coordinates, so the lower bounds are not simply zero.
    two.positions = {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {-1.5f, 0, 3}, {0, -2, 3}, {0, 0, 4}};
    two.material = 0;
    // The value does not fit in 32 bits, which shows that extras are not cut down to int.
    two.extras = {{"velik", std::int64_t{5'000'000'000}}};
    GltfPrimitive lines;
    lines.mode = GltfMode::lines;
    lines.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 7}};
    // Each pair of indices is one segment, so three segments share four points without repeating
    // any in the position list.
    lines.indices = {0, 1, 1, 2, 2, 3};
    lines.material = 1;
    m.meshes = {{"Plohe", {one, two}}, {"Linije", {lines}}};
    return m;
}

// The file is gone once the directory object is destroyed, so the model is loaded completely
// before returning. A load error is recorded with EXPECT, because ASSERT cannot be used in a
// function that returns a value.
tinygltf::Model encode_and_load(const GltfModel& model) {
    testing::TempDir dir;
    const std::string path = dir.file("m.glb");
    write_glb(path, model);
    std::string error;
    tinygltf::Model m = testing::load_glb(path, &error);
    EXPECT_EQ(error, "");
    return m;
}

TEST(GltfWriter, ReadsBackWithEveryNodeMaterialAndPrimitive) {
    const GltfModel in = small_model();
    const tinygltf::Model m = encode_and_load(in);
    EXPECT_EQ(m.asset.version, "2.0");
    EXPECT_EQ(m.asset.generator, "test");

    // Scene -> root (rotated) -> one node per mesh, named like it.
    ASSERT_EQ(m.scenes.size(), 1u);
    EXPECT_EQ(m.defaultScene, 0);
    ASSERT_EQ(m.scenes[0].nodes.size(), 1u);
    const tinygltf::Node& root = m.nodes.at(static_cast<std::size_t>(m.scenes[0].nodes[0]));
    EXPECT_EQ(root.name, "Koren");
    // tinygltf gives -1 for an absent reference: the root carries the rotation and the children,
    // but no mesh.
    EXPECT_EQ(root.mesh, -1);
    EXPECT_EQ(root.rotation, (std::vector<double>(Z_UP_TO_Y_UP.begin(), Z_UP_TO_Y_UP.end())));
    ASSERT_EQ(root.children.size(), 2u);
    ASSERT_EQ(m.meshes.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const tinygltf::Node& child = m.nodes.at(static_cast<std::size_t>(root.children[k]));
        EXPECT_EQ(child.name, in.meshes[k].name);
        EXPECT_EQ(m.meshes.at(static_cast<std::size_t>(child.mesh)).name, in.meshes[k].name);
        // The rotation belongs to the root alone. A child with its own would be turned twice.
        EXPECT_TRUE(child.rotation.empty());
    }

    ASSERT_EQ(m.materials.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const tinygltf::Material& mat = m.materials[k];
        EXPECT_EQ(mat.name, in.materials[k].name);
        EXPECT_EQ(mat.pbrMetallicRoughness.baseColorFactor,
                  (std::vector<double>(in.materials[k].base_color.begin(), in.materials[k].base_color.end())));
        EXPECT_EQ(mat.pbrMetallicRoughness.metallicFactor, 0.0);
        EXPECT_EQ(mat.pbrMetallicRoughness.roughnessFactor, in.materials[k].roughness);
        EXPECT_EQ(mat.doubleSided, in.materials[k].double_sided);
    }

    // Triangle primitives: corners as given, each corner its facet's normal,
    // exact bounds on the positions.
    const std::vector<tinygltf::Primitive>& faces = m.meshes[0].primitives;
    ASSERT_EQ(faces.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const tinygltf::Primitive& p = faces[k];
        const GltfPrimitive& expected = in.meshes[0].primitives[k];
        EXPECT_EQ(p.mode, TINYGLTF_MODE_TRIANGLES);
        // Triangles are written without indices, so neighbouring facets do not share corners and
        // each corner can carry the normal of its own facet.
        EXPECT_EQ(p.indices, -1);
        EXPECT_EQ(p.material, 0);
        const int position = p.attributes.at("POSITION");
        const int normal = p.attributes.at("NORMAL");
        EXPECT_EQ(m.accessors.at(static_cast<std::size_t>(position)).componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
        EXPECT_EQ(m.accessors.at(static_cast<std::size_t>(position)).type, TINYGLTF_TYPE_VEC3);
        const std::vector<Point3f> corners = testing::accessor_points(m, position);
        const std::vector<Point3f> normals = testing::accessor_points(m, normal);
        // This is asserted because the code below reads corners[0] and walks in steps of three.
        ASSERT_EQ(corners, expected.positions);
        ASSERT_EQ(normals.size(), corners.size());
        // Integer division finds the start of the facet: for i = 4 it gives 4 / 3 * 3 = 3, so
        // corners 3, 4 and 5 are used.
        for (std::size_t i = 0; i < corners.size(); ++i)
            EXPECT_EQ(normals[i],
                      gltf_facet_normal({corners[i / 3 * 3], corners[i / 3 * 3 + 1], corners[i / 3 * 3 + 2]}))
                << k << " " << i;
        // glTF requires bounds on positions. For the second primitive they are (-1.5, -2, 1) and
        // (2, 2, 4).
        const tinygltf::Accessor& a = m.accessors.at(static_cast<std::size_t>(position));
        std::vector<double> lo{corners[0].x, corners[0].y, corners[0].z}, hi = lo;
        for (const Point3f& c : corners) {
            const double v[3] = {c.x, c.y, c.z};
            for (std::size_t d = 0; d < 3; ++d) lo[d] = std::min(lo[d], v[d]), hi[d] = std::max(hi[d], v[d]);
        }
        // Exact comparison is possible because a float converts to double without loss, so the
        // JSON text must carry enough digits to restore it.
        EXPECT_EQ(a.minValues, lo);
        EXPECT_EQ(a.maxValues, hi);
    }
    EXPECT_EQ(faces[0].extras.Get("tip").Get<int>(), 1);
    EXPECT_EQ(faces[0].extras.Get("broj_trouglova").Get<int>(), 1);
    EXPECT_EQ(faces[1].extras.Get("velik").GetNumberAsDouble(), 5e9);  // beyond int: kept as a number

    const tinygltf::Primitive& lines = m.meshes[1].primitives.at(0);
    EXPECT_EQ(lines.mode, TINYGLTF_MODE_LINE);
    EXPECT_EQ(lines.material, 1);
    // Lines have no facet, so no normals are written for them.
    EXPECT_EQ(lines.attributes.count("NORMAL"), 0u);
    EXPECT_EQ(testing::accessor_points(m, lines.attributes.at("POSITION")), in.meshes[1].primitives[0].positions);
    EXPECT_EQ(m.accessors.at(static_cast<std::size_t>(lines.indices)).componentType,
              TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
    EXPECT_EQ(testing::accessor_indices(m, lines.indices), in.meshes[1].primitives[0].indices);
    // A primitive without extras must leave the field out, not write an empty object.
    EXPECT_EQ(lines.extras.Type(), tinygltf::NULL_TYPE);
}

// Reads four bytes at any offset; memcpy avoids an unaligned access. The bytes are taken in the
// machine's own order, which matches the file's little-endian order on a little-endian machine.
// The caller must make sure that at + 4 does not pass the end.
std::uint32_t u32_at(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// The container: header, a JSON chunk and a BIN chunk, every length right and
// every chunk a multiple of 4 bytes.
TEST(GltfWriter, BinaryContainerIsWellFramed) {
    const std::string glb = encode_glb(small_model());
    // The smallest frame is a 12-byte header and two chunk headers of 8 bytes each.
    ASSERT_GE(glb.size(), 28u);
    EXPECT_EQ(glb.substr(0, 4), "glTF");
    EXPECT_EQ(u32_at(glb, 4), 2u);
    EXPECT_EQ(u32_at(glb, 8), glb.size());
    const std::uint32_t json_length = u32_at(glb, 12);
    // The lowest byte comes first in the file, so 4A 4F 53 4E spells the name in reading order.
    EXPECT_EQ(u32_at(glb, 16), 0x4E4F534Au);  // "JSON"
    EXPECT_EQ(json_length % 4, 0u);
    // The JSON starts at 12 + 8 = 20, and its length leaves out the chunk's own header.
    const std::size_t bin = 20 + json_length;
    // Checked before the second chunk header is read, so that a wrong JSON length cannot lead past
    // the end.
    ASSERT_LE(bin + 8, glb.size());
    const std::uint32_t bin_length = u32_at(glb, bin);
    EXPECT_EQ(u32_at(glb, bin + 4), 0x004E4942u);  // "BIN\0"
    EXPECT_EQ(bin_length % 4, 0u);
    // The BIN chunk must end exactly at the end of the file, with nothing after it.
    EXPECT_EQ(bin + 8 + bin_length, glb.size());
    EXPECT_EQ(encode_glb(small_model()), glb);  // the same bytes on every run
}

TEST(GltfWriter, FacetNormalsAreUnitEvenForDegenerateFacets) {
    struct Case {
        std::array<Point3f, 3> corners;
        Point3f normal;
    };
    // The order of the corners sets the sign: swapping two turns +Z into -Z. In the third row the
    // edges (0, 3, 0) and (0, 0, 4) have the cross product (12, 0, 0), which scales to (1, 0, 0).
    // A facet without area has a zero product and no direction, so +Z stands in for it.
    const Case cases[] = {
        {{Point3f{0, 0, 0}, Point3f{1, 0, 0}, Point3f{0, 1, 0}}, {0, 0, 1}},
        {{Point3f{0, 0, 0}, Point3f{0, 1, 0}, Point3f{1, 0, 0}}, {0, 0, -1}},
        {{Point3f{0, 0, 5}, Point3f{0, 3, 5}, Point3f{0, 0, 9}}, {1, 0, 0}},
        {{Point3f{1, 1, 1}, Point3f{1, 1, 1}, Point3f{2, 2, 2}}, {0, 0, 1}},  // two corners coincide
        {{Point3f{0, 0, 0}, Point3f{1, 1, 1}, Point3f{2, 2, 2}}, {0, 0, 1}},  // collinear
    };
    for (const Case& c : cases) EXPECT_EQ(gltf_facet_normal(c.corners), c.normal);
    // A slanted facet: the STL writer's normal, of unit length.
    const std::array<Point3f, 3> slanted{Point3f{0.3f, 1.7f, 2.0f}, Point3f{4.1f, -0.2f, 2.5f},
                                         Point3f{1.0f, 2.0f, 7.0f}};
    const Point3f n = gltf_facet_normal(slanted);
    EXPECT_EQ(n, stl_facet_normal(slanted));
    // The length is tested with a margin because the components are rounded to float.
    EXPECT_NEAR(norm(Point3{n.x, n.y, n.z}), 1.0, 1e-6);
}

TEST(GltfWriter, ModelsThatWouldBeInvalidGltfAreRefused) {
    struct Case {
        const char* what;
        void (*spoil)(GltfModel&);
    };
    // Each entry breaks one rule of an otherwise valid model, so a throw can be put down to that
    // change. Removing the last corner leaves 5, not a multiple of three. Index 4 is one past the
    // four line points, and material 2 is one past the two defined. The lambdas capture nothing,
    // which lets them convert to plain function pointers.
    const Case cases[] = {
        {"no meshes", [](GltfModel& m) { m.meshes.clear(); }},
        {"mesh without primitives", [](GltfModel& m) { m.meshes[1].primitives.clear(); }},
        {"primitive without positions", [](GltfModel& m) { m.meshes[0].primitives[0].positions.clear(); }},
        {"triangles not in threes", [](GltfModel& m) { m.meshes[0].primitives[1].positions.pop_back(); }},
        {"triangles with indices",
         [](GltfModel& m) {
             m.meshes[0].primitives[0].indices = {0, 1, 2};
         }},
        {"odd line index count", [](GltfModel& m) { m.meshes[1].primitives[0].indices.pop_back(); }},
        {"no line indices", [](GltfModel& m) { m.meshes[1].primitives[0].indices.clear(); }},
        {"line index out of range", [](GltfModel& m) { m.meshes[1].primitives[0].indices[3] = 4; }},
        {"material out of range", [](GltfModel& m) { m.meshes[0].primitives[1].material = 2; }},
        {"negative material", [](GltfModel& m) { m.meshes[1].primitives[0].material = -1; }},
        {"NaN corner", [](GltfModel& m) { m.meshes[0].primitives[0].positions[1].y = std::nanf(""); }},
        {"infinite line point",
         [](GltfModel& m) { m.meshes[1].primitives[0].positions[2].z = std::numeric_limits<float>::infinity(); }},
    };
    for (const Case& c : cases) {
        GltfModel m = small_model();
        c.spoil(m);
        EXPECT_THROW(encode_glb(m), GltfError) << c.what;
    }
}

// A refused model or an unwritable path leaves the file that was there.
TEST(GltfWriter, FailureLeavesAnExistingFileUntouched) {
    testing::TempDir dir;
    const std::string path = dir.file("m.glb");
    testing::spit(path, "staro");
    GltfModel bad = small_model();
    // The model has two materials, so 7 is out of range and encoding fails before the old file is
    // replaced.
    bad.meshes[0].primitives[0].material = 7;
    EXPECT_THROW(write_glb(path, bad), GltfError);
    EXPECT_EQ(testing::slurp(path), "staro");
    EXPECT_THROW(write_glb(dir.file("nema/m.glb"), small_model()), FileError);
}

TEST(GltfWriter, KhronosValidatorFindsNoErrorOrWarning) {
    testing::TempDir dir;
    const std::string path = dir.file("m.glb");
    write_glb(path, small_model());
    const testing::GltfValidation v = testing::run_gltf_validator(path);
    if (v.validator_missing) GTEST_SKIP() << "gltf-validator is not installed (scripts/install-deps.sh installs it)";
    // If the validator did not run properly its counts mean nothing, so the test stops here
    // instead of reading them.
    ASSERT_EQ(v.run_error, "");
    EXPECT_EQ(v.errors, 0) << v.messages;
    EXPECT_EQ(v.warnings, 0) << v.messages;
}

}  // namespace
}  // namespace sarvel
