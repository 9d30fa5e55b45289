// The glTF model as a run writes it: opt-in, one log line, and a file that the
// Khronos validator, tinygltf and assimp read as the analysed dome.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "run/form.h"
#include "run/processing_run.h"
#include "formats/stl.h"
#include "support/gltf_check.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

using testing::command_output;
using testing::number_after;

FormSnapshot gltf_form() {
    FormSnapshot form = default_form();
    form.extras.gltf = true;
    return form;
}

// A point turned by the unit quaternion (x, y, z, w).
Point3 rotate(const std::array<double, 4>& q, const Point3& v) {
    const Point3 u{q[0], q[1], q[2]};
    const Point3 t = 2.0 * cross(u, v);
    return (v + q[3] * t) + cross(u, t);
}

TEST(GltfRun, OnlyWhenAskedForAndAfterTheOtherFilesWithOneLogLine) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    std::vector<std::string> lines;
    ASSERT_TRUE(run_processing(gltf_form(), [&](const std::string& l) { lines.push_back(l); }));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "✅ obj2dxf Sačuvan: dxf");
    EXPECT_EQ(lines[lines.size() - 2], "✅ glTF Sačuvan: glb");
    EXPECT_EQ(lines.back(), "✅ Gotovo!");
    EXPECT_GT(std::filesystem::file_size("sarvel_dunak_ellipse.glb"), 0u);

    // Off (the default), nothing of it: no file and no line.
    testing::TempDir off_dir;
    testing::ScopedCwd off_cwd(off_dir.path());
    lines.clear();
    ASSERT_TRUE(run_processing(default_form(), [&](const std::string& l) { lines.push_back(l); }));
    EXPECT_FALSE(std::filesystem::exists("sarvel_dunak_ellipse.glb"));
    for (const std::string& l : lines) EXPECT_EQ(l.find("glTF"), std::string::npos) << l;
}

// The batch command's --gltf reaches the run: the same bytes as the window's run.
TEST(GltfRun, BatchOptionWritesTheSameModel) {
    testing::TempDir batch_dir, run_dir;
    const std::string err = batch_dir.file("stderr.txt");
    const std::string cmd = "cd " + testing::shell_quote(batch_dir.path().string()) +
                            " && '" SARVEL_BATCH_PATH "' --gltf >/dev/null 2>" + testing::shell_quote(err) +
                            " </dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testing::slurp(err);
    EXPECT_NE(testing::slurp(err).find("✅ obj2dxf Sačuvan: dxf\n✅ glTF Sačuvan: glb\n✅ Gotovo!\n"), std::string::npos)
        << testing::slurp(err);
    {
        testing::ScopedCwd cwd(run_dir.path());
        ASSERT_TRUE(run_processing(gltf_form(), [](const std::string&) {}));
    }
    const std::string bytes = testing::slurp(batch_dir.file("sarvel_dunak_ellipse.glb"));
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == testing::slurp(run_dir.file("sarvel_dunak_ellipse.glb")));
}

// Read back: 40 type materials and 156 triangles whose corners are the STL's,
// type by type in the type report's order, each type's count in its extras;
// the root rotation stands the dome up.
TEST(GltfRun, DefaultsReadBackAsTheStlTypeByType) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    RunResult result;
    ASSERT_TRUE(run_processing(
        gltf_form(), [](const std::string&) {}, &result));
    std::string error;
    const tinygltf::Model m = testing::load_glb("sarvel_dunak_ellipse.glb", &error);
    ASSERT_EQ(error, "");

    const std::vector<StlFacet> facets = read_stl("sarvel_dunak_ellipse.stl");
    const std::vector<int>& labels = result.analysis.grouping.labels;
    ASSERT_EQ(facets.size(), 156u);
    ASSERT_EQ(labels.size(), 156u);

    ASSERT_EQ(m.materials.size(), 41u);  // TIP_1 to TIP_40, then the wireframe's
    EXPECT_EQ(m.materials.back().name, "IVICE");
    const tinygltf::Node& root = m.nodes.at(static_cast<std::size_t>(m.scenes.at(0).nodes.at(0)));
    EXPECT_EQ(root.name, "Kupola");
    ASSERT_EQ(root.children.size(), 2u);
    const tinygltf::Node& surface = m.nodes.at(static_cast<std::size_t>(root.children[0]));
    const tinygltf::Node& edges = m.nodes.at(static_cast<std::size_t>(root.children[1]));
    EXPECT_EQ(surface.name, "Povrsina");
    EXPECT_EQ(edges.name, "Ivice");

    const std::vector<tinygltf::Primitive>& parts = m.meshes.at(static_cast<std::size_t>(surface.mesh)).primitives;
    ASSERT_EQ(parts.size(), 40u);
    std::size_t triangles = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const int type = static_cast<int>(p) + 1;
        EXPECT_EQ(m.materials.at(static_cast<std::size_t>(parts[p].material)).name, "TIP_" + std::to_string(type));
        std::vector<Point3f> expected;
        for (std::size_t i = 0; i < facets.size(); ++i)
            if (labels[i] == type) expected.insert(expected.end(), facets[i].corners.begin(), facets[i].corners.end());
        EXPECT_EQ(testing::accessor_points(m, parts[p].attributes.at("POSITION")), expected) << "type " << type;
        EXPECT_EQ(parts[p].extras.Get("tip").Get<int>(), type);
        EXPECT_EQ(parts[p].extras.Get("broj_trouglova").Get<int>(),
                  result.analysis.grouping.group_stats.at(type).count);
        triangles += expected.size() / 3;
    }
    EXPECT_EQ(triangles, 156u);

    const tinygltf::Primitive& lines = m.meshes.at(static_cast<std::size_t>(edges.mesh)).primitives.at(0);
    EXPECT_EQ(lines.mode, TINYGLTF_MODE_LINE);
    EXPECT_EQ(m.accessors.at(static_cast<std::size_t>(lines.indices)).count, 2 * result.surface.wireframe.edges.size());

    // Upright: after the root's rotation, up is +Y: the vertical extent is the
    // dome's extent in Z, from its lowest corner above the cutting plane to its
    // top at the height h.
    const std::array<double, 4> q{root.rotation.at(0), root.rotation.at(1), root.rotation.at(2), root.rotation.at(3)};
    double z_lo = 1e300, z_hi = -1e300, y_lo = 1e300, y_hi = -1e300;
    for (const StlFacet& f : facets) {
        for (const Point3f& c : f.corners) {
            const Point3 turned = rotate(q, {c.x, c.y, c.z});
            z_lo = std::min(z_lo, static_cast<double>(c.z));
            z_hi = std::max(z_hi, static_cast<double>(c.z));
            y_lo = std::min(y_lo, turned.y);
            y_hi = std::max(y_hi, turned.y);
        }
    }
    EXPECT_NEAR(y_lo, z_lo, 1e-6);
    EXPECT_NEAR(y_hi, z_hi, 1e-6);
    EXPECT_NEAR(y_hi, result.params.h, 1e-6);
    EXPECT_GE(y_lo, result.params.z_cut);
}

// The Khronos validator finds no error and no warning, for the defaults and
// for a larger lattice cut at z = 0.
TEST(GltfRun, KhronosValidatorAcceptsTheDefaultsAndALargeLattice) {
    struct Case {
        const char* n;
        const char* z_cut;
    };
    for (const Case& c : {Case{"12", "2.0"}, Case{"50", "0"}}) {
        testing::TempDir dir;
        testing::ScopedCwd cwd(dir.path());
        FormSnapshot form = gltf_form();
        form.texts[1] = c.n;
        form.texts[2] = c.n;
        form.texts[9] = c.z_cut;
        ASSERT_TRUE(run_processing(form, [](const std::string&) {})) << c.n;
        const testing::GltfValidation v = testing::run_gltf_validator("sarvel_dunak_ellipse.glb");
        if (v.validator_missing)
            GTEST_SKIP() << "gltf-validator is not installed (scripts/install-deps.sh installs it)";
        ASSERT_EQ(v.run_error, "");
        EXPECT_EQ(v.errors, 0) << c.n << "\n" << v.messages;
        EXPECT_EQ(v.warnings, 0) << c.n << "\n" << v.messages;
    }
}

// The faces of assimp's per-mesh lines "N (name): [vertices / bones / faces | kind]"
// of the given kind, added up.
long faces_of_kind(const std::string& info, const std::string& kind) {
    long total = 0;
    for (std::size_t at = 0; (at = info.find("| " + kind + "]", at)) != std::string::npos; ++at) {
        const std::size_t slash = info.rfind('/', at);
        total += std::strtol(info.c_str() + slash + 1, nullptr, 10);
    }
    return total;
}

// An independent reader: assimp finds the 156 surface faces in triangle meshes
// and one line per wireframe edge.
TEST(GltfRun, AssimpReadsTheSameFaceCount) {
    if (std::system("command -v assimp >/dev/null 2>&1") != 0) GTEST_SKIP() << "assimp is not installed";
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    RunResult result;
    ASSERT_TRUE(run_processing(
        gltf_form(), [](const std::string&) {}, &result));
    const auto out = command_output("assimp info sarvel_dunak_ellipse.glb 2>&1");
    ASSERT_TRUE(out) << "assimp info failed";
    const auto edges = static_cast<long>(result.surface.wireframe.edges.size());
    EXPECT_EQ(faces_of_kind(*out, "triangle"), 156) << *out;
    EXPECT_EQ(faces_of_kind(*out, "line"), edges) << *out;
    EXPECT_EQ(number_after(*out, "Faces"), 156 + edges) << *out;
    EXPECT_EQ(number_after(*out, "Materials"), 41) << *out;
}

// A file that cannot be written ends the run with one failure line, after the
// eight files of every run are in place.
TEST(GltfRun, UnwritableModelEndsTheRunWithOneFailureLine) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    std::filesystem::create_directory("sarvel_dunak_ellipse.glb");
    std::vector<std::string> lines;
    EXPECT_FALSE(run_processing(gltf_form(), [&](const std::string& l) { lines.push_back(l); }));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("❌ Greška: ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find("sarvel_dunak_ellipse.glb"), std::string::npos) << lines.back();
    EXPECT_EQ(lines[lines.size() - 2], "✅ obj2dxf Sačuvan: dxf");
    EXPECT_TRUE(std::filesystem::is_directory("sarvel_dunak_ellipse.glb"));
}

}  // namespace
}  // namespace sarvel
