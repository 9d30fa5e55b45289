/*
 * Turns a wireframe into an outward-facing triangle surface and writes it as STL. The computing
 * part works in memory, each step feeding the next: merged vertices, remapped edges, edges without
 * crossings, triangles, oriented triangles. The file-level function wraps it with parsing before
 * and writing after. From remapping on, edges and triangles hold indices into the merged vertices,
 * so those must keep their order until the corners are looked up.
 */
#include "surface/obj2stl.h"

#include <utility>

#include "formats/stl.h"
#include "surface/crossing_removal.h"

namespace sarvel {
namespace {

Point3f to_float(const Point3& p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

}  // namespace

SurfaceResult compute_surface(ObjWireframe raw, const std::string& source, const SurfaceLineSink& lines,
                              const StopFlag* stop) {
    lines("📌 Učitano " + std::to_string(raw.vertices.size()) + " vrhova i " + std::to_string(raw.edges.size()) +
          " linija.");
    check_stop(stop);

    DeduplicatedVertices merged = deduplicate_vertices_obj2stl(raw.vertices);
    lines("🔄 Eliminisano na " + std::to_string(merged.verts.size()) + " jedinstvenih vrhova.");
    check_stop(stop);

    const std::vector<MergedEdge> edges_mapped = remap_edges_obj2stl(raw.edges, merged.idx_map, source);
    lines("🔄 Preslikani ivice na deduplicirane vrhove: " + std::to_string(edges_mapped.size()) + " linija.");

    // Must come before the triangle search, which looks only at connectivity: dropping an edge
    // here also drops the triangles that would have used it.
    std::vector<MergedEdge> edges_clean = remove_crossing_edges_keep_horizontal_obj2stl(edges_mapped, merged.verts);
    lines("🧹 Uklonjeno " + std::to_string(edges_mapped.size() - edges_clean.size()) + " ukrštenih linija.");
    check_stop(stop);

    const std::vector<TriangleIndices> triangles_indices = find_triangles_obj2stl(build_graph_obj2stl(edges_clean));
    lines("🔺 Pronađeno " + std::to_string(triangles_indices.size()) + " trouglova.");
    check_stop(stop);

    // Oriented on indices, so the surface keeps its connectivity; the corners
    // are those ensure_outward_normals_obj2stl gives for the same triangles.
    std::vector<TriangleIndices> oriented = orient_outward_obj2stl(triangles_indices, merged.verts);
    // The moves come last because the steps above still read these objects.
    return {std::move(raw), std::move(merged), std::move(edges_clean), std::move(oriented)};
}

std::vector<std::array<Point3f, 3>> surface_float_triangles(const SurfaceResult& surface) {
    std::vector<std::array<Point3f, 3>> triangles;
    triangles.reserve(surface.triangles.size());
    for (const auto& [a, b, c] : surface.triangles) {
        // Rounding happens only here, after orientation was decided in double precision.
        triangles.push_back({to_float(surface.merged.verts[a]), to_float(surface.merged.verts[b]),
                             to_float(surface.merged.verts[c])});
    }
    return triangles;
}

SurfaceResult obj2stl_main_function(const std::string& obj_path, const std::string& stl_path,
                                    const StopFlag* stop, OutputHold* hold) {
    report_line(hold, "🔍 Učitavanje OBJ: " + obj_path);
    // The file is parsed while the arguments are evaluated, so a parse failure leaves just the
    // first console line.
    SurfaceResult surface = compute_surface(
        parse_obj_obj2stl(obj_path, stop), obj_path, [hold](std::string_view line) { report_line(hold, line); }, stop);

    std::vector<StlFacet> facets;
    facets.reserve(surface.triangles.size());
    for (const std::array<Point3f, 3>& corners : surface_float_triangles(surface)) facets.push_back({corners, 0});
    // Written after the last stop check, so a stop requested from here on no longer ends the
    // stage.
    write_stl(stl_path, facets, hold);
    report_line(hold, "✅ Snimljen STL: " + stl_path);
    return surface;
}

}  // namespace sarvel
