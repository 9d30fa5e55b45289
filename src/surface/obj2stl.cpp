#include "surface/obj2stl.h"

#include "common/console.h"
#include "formats/stl.h"
#include "surface/cleaning.h"
#include "surface/triangles.h"

namespace sarvel {
namespace {

Point3f to_float(const Point3& p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

}  // namespace

void obj2stl_main_function(const std::string& obj_path, const std::string& stl_path) {
    console_line("🔍 Učitavanje OBJ: " + obj_path);

    const ObjWireframe raw = parse_obj_obj2stl(obj_path);
    console_line("📌 Učitano " + std::to_string(raw.vertices.size()) + " vrhova i " + std::to_string(raw.edges.size()) +
                 " linija.");

    const DeduplicatedVertices merged = deduplicate_vertices_obj2stl(raw.vertices);
    console_line("🔄 Eliminisano na " + std::to_string(merged.verts.size()) + " jedinstvenih vrhova.");

    const std::vector<MergedEdge> edges_mapped = remap_edges_obj2stl(raw.edges, merged.idx_map, obj_path);
    console_line("🔄 Preslikani ivice na deduplicirane vrhove: " + std::to_string(edges_mapped.size()) + " linija.");

    const std::vector<MergedEdge> edges_clean =
        remove_crossing_edges_keep_horizontal_obj2stl(edges_mapped, merged.verts);
    console_line("🧹 Uklonjeno " + std::to_string(edges_mapped.size() - edges_clean.size()) + " ukrštenih linija.");

    const std::vector<TriangleIndices> triangles_indices = find_triangles_obj2stl(build_graph_obj2stl(edges_clean));
    console_line("🔺 Pronađeno " + std::to_string(triangles_indices.size()) + " trouglova.");

    std::vector<SurfaceTriangle> triangles;
    triangles.reserve(triangles_indices.size());
    for (const auto& [a, b, c] : triangles_indices) {
        triangles.push_back({merged.verts[a], merged.verts[b], merged.verts[c]});
    }
    const std::vector<SurfaceTriangle> triangles_oriented = ensure_outward_normals_obj2stl(triangles, merged.verts);

    std::vector<StlFacet> facets;
    facets.reserve(triangles_oriented.size());
    for (const SurfaceTriangle& t : triangles_oriented) {
        facets.push_back({{to_float(t[0]), to_float(t[1]), to_float(t[2])}, 0});
    }
    write_stl(stl_path, facets);
    console_line("✅ Snimljen STL: " + stl_path);
}

}  // namespace sarvel
