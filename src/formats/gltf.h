#pragma once
// Binary glTF 2.0 (.glb) writing through tinygltf.
//
// The model is a plain description: materials, and meshes of primitives. Every
// mesh gets a node of the same name; these nodes hang under one root node that
// carries a rotation, and the root is the only node of the one scene. All data
// go into one buffer in the file's binary chunk.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/point3.h"

namespace sarvel {

struct GltfError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A metallic-roughness material with a constant base colour (linear RGBA, as
// glTF stores it).
struct GltfMaterial {
    std::string name;
    std::array<double, 4> base_color{1.0, 1.0, 1.0, 1.0};
    double metallic = 0.0;
    double roughness = 1.0;
    bool double_sided = false;
};

// What a primitive draws.
enum class GltfMode {
    flat_triangles,  // positions taken three at a time, each triangle with its facet normal
    lines,           // indices taken two at a time, each pair a segment between two positions
};

// One primitive: its positions, its indices (lines only), its material and
// named integers for its extras.
struct GltfPrimitive {
    GltfMode mode = GltfMode::flat_triangles;
    std::vector<Point3f> positions;
    std::vector<std::uint32_t> indices;
    int material = 0;
    std::vector<std::pair<std::string, std::int64_t>> extras;
};

// One mesh, shown through a node of the same name.
struct GltfMesh {
    std::string name;
    std::vector<GltfPrimitive> primitives;
};

struct GltfModel {
    std::string generator;                            // asset.generator
    std::string root_name;                            // the root node
    std::array<double, 4> root_rotation{0, 0, 0, 1};  // unit quaternion x, y, z, w
    std::vector<GltfMaterial> materials;
    std::vector<GltfMesh> meshes;
};

// The unit quaternion that turns a Z-up model into glTF's Y-up frame: -90
// degrees about X, so +Z goes to +Y and +Y to -Z.
inline constexpr std::array<double, 4> Z_UP_TO_Y_UP = {-0.70710678118654752, 0.0, 0.0, 0.70710678118654752};

// The unit normal a flat triangle's three corners carry: the facet normal of
// the STL writer, or (0, 0, 1) for a facet of zero area, whose normal is
// undefined but must still be of unit length in glTF.
Point3f gltf_facet_normal(const std::array<Point3f, 3>& corners);

// Encodes the model as a binary glTF 2.0 file. Positions and normals are
// float VEC3 accessors (positions with their exact min and max), line indices
// an unsigned int SCALAR accessor; each accessor has its own buffer view,
// 4-byte aligned. Throws GltfError when the model cannot be encoded as valid
// glTF: a mesh without primitives, a primitive without positions, a triangle
// primitive whose position count is not a multiple of 3 or that has indices,
// a line primitive with an odd or zero index count or an index out of range,
// a model without meshes, a material out of range, a non-finite coordinate,
// or more data than a glTF buffer can address.
std::string encode_glb(const GltfModel& model);

// Encodes the model and writes it to path, creating or replacing it as one
// whole. Throws GltfError or FileError.
void write_glb(const std::string& path, const GltfModel& model);

}  // namespace sarvel
