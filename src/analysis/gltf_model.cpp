/*
 * Assembles the glTF model in memory, then encodes and writes it. The surface comes first, with
 * one material and one primitive per type, and the wireframe adds its own material and mesh after
 * it. Primitives refer to materials by index, so the order in which materials are appended is what
 * ties colours to geometry.
 */
#include "analysis/gltf_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "analysis/type_colors.h"
#include "analysis/type_grouping.h"
#include "common/file_io.h"
#include "common/paths.h"

namespace sarvel {

namespace {

// The near-black of the wireframe lines, in linear RGBA.
constexpr std::array<double, 4> EDGE_COLOR = {0.02, 0.02, 0.02, 1.0};

// Undoes the sRGB curve, which is linear near black and a power above it. Channel 10 is 0.0392 and
// takes the linear branch, giving about 0.00304; channel 11 is 0.0431 and takes the power branch.
double srgb_to_linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

GltfPrimitive wireframe_lines(const ObjWireframe& wireframe, int material) {
    GltfPrimitive lines;
    lines.mode = GltfMode::lines;
    lines.material = material;
    lines.positions.reserve(wireframe.vertices.size());
    for (const Point3& v : wireframe.vertices)
        lines.positions.push_back({static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)});
    lines.indices.reserve(wireframe.edges.size() * 2);
    const auto count = static_cast<std::int64_t>(wireframe.vertices.size());
    for (const auto& edge : wireframe.edges) {
        for (const std::int64_t i : edge) {
            // Checked before the cast, since -1 would turn into 4294967295. The message adds 1
            // because OBJ files number vertices from 1, while these indices start at 0.
            if (i < 0 || i >= count)
                throw std::invalid_argument("ivica do temena " + std::to_string(i + 1) + " koje ne postoji");
            lines.indices.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return lines;
}

}  // namespace

std::array<double, 4> gltf_base_color(const Rgb& color) {
    return {srgb_to_linear(color.red), srgb_to_linear(color.green), srgb_to_linear(color.blue), 1.0};
}

GltfModel dome_gltf_model(const AnalysisResult& analysis, const ObjWireframe& wireframe) {
    const std::vector<Triangle>& triangles = analysis.triangles;
    const std::vector<int>& labels = analysis.grouping.labels;
    check_triangle_labels(triangles.size(), labels);

    GltfModel model;
    model.generator = "Sarvel Dunak";
    model.root_name = "Kupola";
    model.root_rotation = Z_UP_TO_Y_UP;

    // Type t at position p of the ascending type list takes colour p, as in the
    // type-coloured PLY, and material p.
    const std::vector<int> types = distinct_types(labels);
    const std::vector<Rgb> colors = colors_by_position(types.size());
    GltfMesh surface{"Povrsina", {}};
    // Sized up front so that primitive p can be filled in any triangle order. The material list is
    // still empty here, so the p-th material appended below gets index p.
    surface.primitives.resize(types.size());
    for (std::size_t p = 0; p < types.size(); ++p) {
        model.materials.push_back({type_layer_name(types[p]), gltf_base_color(colors[p]), 0.0, 0.8, true});
        surface.primitives[p].material = static_cast<int>(p);
    }
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const auto p =
            static_cast<std::size_t>(std::lower_bound(types.begin(), types.end(), labels[i]) - types.begin());
        // Corners are appended three at a time without sharing or indices, which is why the
        // triangle count below is positions.size() / 3.
        std::vector<Point3f>& corners = surface.primitives[p].positions;
        corners.insert(corners.end(), triangles[i].begin(), triangles[i].end());
    }
    for (std::size_t p = 0; p < types.size(); ++p) {
        const auto count = static_cast<std::int64_t>(surface.primitives[p].positions.size() / 3);
        surface.primitives[p].extras = {{"tip", types[p]}, {"broj_trouglova", count}};
    }
    // With no triangles there are no types, and the mesh is left out instead of being added
    // without primitives.
    if (!surface.primitives.empty()) model.meshes.push_back(std::move(surface));

    if (!wireframe.edges.empty()) {
        model.materials.push_back({"IVICE", EDGE_COLOR, 0.0, 1.0, false});
        // The line material must already be appended, as its index is the last one: with three
        // types it is 3.
        model.meshes.push_back({"Ivice", {wireframe_lines(wireframe, static_cast<int>(model.materials.size() - 1))}});
    }
    return model;
}

void export_gltf_model(const std::string& path, const AnalysisResult& analysis, const ObjWireframe& wireframe) {
    std::string bytes;
    try {
        // Encoding finishes before write_file is called, so a bad label or edge fails without
        // touching the file. Both kinds of failure leave as GltfError with the path in front.
        bytes = encode_glb(dome_gltf_model(analysis, wireframe));
    } catch (const std::invalid_argument& e) {
        throw GltfError(path + ": " + e.what());
    } catch (const GltfError& e) {
        throw GltfError(path + ": " + e.what());
    }
    write_file(path, bytes);
}

std::string gltf_model_path(const std::string& obj_path) { return extension_stem(obj_path) + ".glb"; }

}  // namespace sarvel
