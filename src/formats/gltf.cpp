/*
 * Turns a GltfModel into the bytes of a .glb file by first building a tinygltf::Model and then
 * letting tinygltf serialise it. Data flow from to_tinygltf through make_primitive to the accessor
 * helpers, which append raw values to buffer 0 and hand back the index the caller stores. Objects
 * refer to one another by index, so a view comes before its accessor, and a mesh before its node.
 * Broken input raises GltfError part-way, and the half-built model is dropped with it, so nothing
 * reaches the output path.
 */
#include "formats/gltf.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "common/file_io.h"
#include "formats/stl.h"

namespace sarvel {

namespace {

// Stays 64 bytes below the largest 32-bit value, so the padding of up to 3 bytes added after the
// check still leaves the buffer's length within 32 bits.
constexpr std::size_t MAX_BUFFER_BYTES = std::numeric_limits<std::uint32_t>::max() - 64;

// Appends the values' bytes (little-endian, as glTF wants, on the machines we
// build for) to the one buffer, pads it to 4 bytes and adds a buffer view over
// them; gives the view's index.
template <typename T>
int append_view(tinygltf::Model& m, const std::vector<T>& values, int target) {
    std::vector<unsigned char>& data = m.buffers[0].data;
    const std::size_t offset = data.size();
    const std::size_t bytes = values.size() * sizeof(T);
    // Compares with the room left instead of testing offset + bytes, a sum that could wrap where
    // std::size_t is 32 bits wide.
    if (bytes > MAX_BUFFER_BYTES - offset) throw GltfError("glTF: previše podataka za jedan bafer");
    data.resize(offset + bytes);
    std::memcpy(data.data() + offset, values.data(), bytes);
    // Rounds up to the next multiple of 4, so 13 bytes become 16 and 36 stay 36. The next view's
    // offset is thus aligned, while byteLength below leaves the padding out.
    data.resize((data.size() + 3) / 4 * 4, 0);

    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = bytes;
    view.target = target;
    m.bufferViews.push_back(view);
    return static_cast<int>(m.bufferViews.size() - 1);
}

// Adds a float VEC3 accessor over points; with bounds, its min and max.
int add_vec3_accessor(tinygltf::Model& m, const std::vector<Point3f>& points, bool bounds) {
    std::vector<float> flat;
    flat.reserve(points.size() * 3);
    std::array<float, 3> lo{points[0].x, points[0].y, points[0].z};
    std::array<float, 3> hi = lo;
    for (const Point3f& p : points) {
        const std::array<float, 3> c{p.x, p.y, p.z};
        for (std::size_t k = 0; k < 3; ++k) {
            // Checked before the value enters the bounds or the buffer: a NaN compares false with
            // everything, so std::min and std::max could let it go unnoticed.
            if (!std::isfinite(c[k])) throw GltfError("glTF: koordinata nije konačan broj");
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
            flat.push_back(c[k]);
        }
    }
    tinygltf::Accessor a;
    a.bufferView = append_view(m, flat, TINYGLTF_TARGET_ARRAY_BUFFER);
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.type = TINYGLTF_TYPE_VEC3;
    a.count = points.size();
    if (bounds) {
        a.minValues.assign(lo.begin(), lo.end());
        a.maxValues.assign(hi.begin(), hi.end());
    }
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size() - 1);
}

int add_index_accessor(tinygltf::Model& m, const std::vector<std::uint32_t>& indices) {
    tinygltf::Accessor a;
    a.bufferView = append_view(m, indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    a.type = TINYGLTF_TYPE_SCALAR;
    a.count = indices.size();
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size() - 1);
}

tinygltf::Value extras_value(const std::vector<std::pair<std::string, std::int64_t>>& extras) {
    tinygltf::Value::Object object;
    for (const auto& [key, number] : extras) {
        // The integer form of a tinygltf value is an int, so a larger number goes out as a double:
        // 3000000000 takes that path, exact up to 2^53 in magnitude. A repeated key keeps its last
        // number.
        const bool fits = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
        object[key] = fits ? tinygltf::Value(static_cast<int>(number)) : tinygltf::Value(static_cast<double>(number));
    }
    return tinygltf::Value(object);
}

tinygltf::Primitive make_primitive(tinygltf::Model& m, const GltfPrimitive& p, std::size_t material_count) {
    if (p.positions.empty()) throw GltfError("glTF: primitiv bez temena");
    // Keeps the highest possible index below 0xFFFFFFFF, which glTF reserves as the primitive
    // restart value for unsigned int indices.
    if (p.positions.size() >= std::numeric_limits<std::uint32_t>::max())
        throw GltfError("glTF: previše temena u jednom primitivu");
    if (p.material < 0 || static_cast<std::size_t>(p.material) >= material_count)
        throw GltfError("glTF: materijal " + std::to_string(p.material) + " ne postoji");

    tinygltf::Primitive out;
    out.material = p.material;
    out.attributes["POSITION"] = add_vec3_accessor(m, p.positions, true);
    if (p.mode == GltfMode::flat_triangles) {
        if (p.positions.size() % 3 != 0 || !p.indices.empty())
            throw GltfError("glTF: trouglovi moraju imati po tri temena i nijedan indeks");
        std::vector<Point3f> normals;
        normals.reserve(p.positions.size());
        for (std::size_t i = 0; i < p.positions.size(); i += 3) {
            const Point3f n = gltf_facet_normal({p.positions[i], p.positions[i + 1], p.positions[i + 2]});
            // The normal is repeated for the three corners because attributes of a primitive must
            // have equal counts: 6 positions give 2 facet normals and 6 entries.
            normals.insert(normals.end(), {n, n, n});
        }
        out.attributes["NORMAL"] = add_vec3_accessor(m, normals, false);
        out.mode = TINYGLTF_MODE_TRIANGLES;
    } else {
        if (p.indices.empty() || p.indices.size() % 2 != 0)
            throw GltfError("glTF: linije moraju imati paran broj indeksa");
        for (const std::uint32_t i : p.indices)
            if (i >= p.positions.size()) throw GltfError("glTF: indeks " + std::to_string(i) + " van opsega temena");
        out.indices = add_index_accessor(m, p.indices);
        out.mode = TINYGLTF_MODE_LINE;
    }
    if (!p.extras.empty()) out.extras = extras_value(p.extras);
    return out;
}

tinygltf::Model to_tinygltf(const GltfModel& model) {
    if (model.meshes.empty()) throw GltfError("glTF: model nema nijednu mrežu");
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.asset.generator = model.generator;
    // Has to come before the first make_primitive call, since append_view writes to buffers[0]
    // without checking that it exists.
    m.buffers.resize(1);

    // Materials keep their order, so a primitive's material number is valid in the output without
    // translation.
    for (const GltfMaterial& in : model.materials) {
        tinygltf::Material mat;
        mat.name = in.name;
        mat.pbrMetallicRoughness.baseColorFactor.assign(in.base_color.begin(), in.base_color.end());
        mat.pbrMetallicRoughness.metallicFactor = in.metallic;
        mat.pbrMetallicRoughness.roughnessFactor = in.roughness;
        mat.doubleSided = in.double_sided;
        m.materials.push_back(mat);
    }

    tinygltf::Node root;
    root.name = model.root_name;
    root.rotation.assign(model.root_rotation.begin(), model.root_rotation.end());
    for (const GltfMesh& in : model.meshes) {
        if (in.primitives.empty()) throw GltfError("glTF: mreža \"" + in.name + "\" nema primitiva");
        tinygltf::Mesh mesh;
        mesh.name = in.name;
        for (const GltfPrimitive& p : in.primitives)
            mesh.primitives.push_back(make_primitive(m, p, model.materials.size()));
        m.meshes.push_back(mesh);

        tinygltf::Node node;
        node.name = in.name;
        node.mesh = static_cast<int>(m.meshes.size() - 1);
        m.nodes.push_back(node);
        root.children.push_back(static_cast<int>(m.nodes.size() - 1));
    }
    // The root goes in last, once its children's indices are known. With two meshes the nodes are
    // 0 and 1, and the root is node 2 with children 0 and 1; the scene then takes the last index.
    m.nodes.push_back(root);

    tinygltf::Scene scene;
    scene.name = model.root_name;
    scene.nodes.push_back(static_cast<int>(m.nodes.size() - 1));
    m.scenes.push_back(scene);
    m.defaultScene = 0;
    return m;
}

}  // namespace

Point3f gltf_facet_normal(const std::array<Point3f, 3>& corners) {
    const Point3f n = stl_facet_normal(corners);
    // stl_facet_normal gives a zero vector when it cannot normalise, which suits STL but breaks
    // glTF's unit-length rule, hence the substitute.
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return {0.0f, 0.0f, 1.0f};
    return n;
}

std::string encode_glb(const GltfModel& model) {
    const tinygltf::Model m = to_tinygltf(model);
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    // The two flags turn pretty-printing off and binary output on. The stream's state is tested as
    // well as the return value, so a failed write is not returned as a short file.
    if (!writer.WriteGltfSceneToStream(&m, out, false, true) || !out) throw GltfError("glTF: zapis modela nije uspeo");
    return out.str();
}

void write_glb(const std::string& path, const GltfModel& model) { write_file(path, encode_glb(model)); }

}  // namespace sarvel
