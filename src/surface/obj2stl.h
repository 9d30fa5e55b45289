#pragma once
// The surface reconstruction stage: wireframe OBJ file in, outward-facing
// triangulated surface out as a binary STL file.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/output_hold.h"
#include "common/stop.h"
#include "surface/vertex_merging.h"
#include "surface/triangles.h"

namespace sarvel {

// What the surface stage computed, beside the STL file it wrote.
struct SurfaceResult {
    ObjWireframe wireframe;                  // the OBJ's vertices and edges in file order
    DeduplicatedVertices merged;             // merged vertices and the raw-to-merged map
    std::vector<MergedEdge> edges;           // edges left after crossing removal, in order; an
                                             // edge two lattice lines ran along appears twice
    std::vector<TriangleIndices> triangles;  // outward triangles as merged vertex indices, in
                                             // the STL's facet order and corner order
};

// Receives each console line of the surface computation.
using SurfaceLineSink = std::function<void(std::string_view)>;

// The computing part of the stage, in memory: takes the wireframe as read from
// its OBJ file (source names it in failure texts), merges its vertices
// (distance 0.1), remaps the edges, removes crossing edges (distance 1e-05),
// finds the triangles of the edge graph in ascending (a, b, c) order and turns
// them outwards from the centroid of the merged vertices. Sends the stage's
// console lines from "📌 Učitano ..." to "🔺 Pronađeno ..." to lines. Gives
// what it computed. Throws ObjError for an edge that names no vertex; a set
// stop flag ends it with RunStopped between two steps.
SurfaceResult compute_surface(ObjWireframe raw, const std::string& source, const SurfaceLineSink& lines,
                              const StopFlag* stop = nullptr);

// The surface's outward triangles with their corners rounded to float, in
// order: the facets of the STL file the stage writes.
std::vector<std::array<Point3f, 3>> surface_float_triangles(const SurfaceResult& surface);

// Reads the wireframe OBJ file at obj_path, merges its vertices (distance
// 0.1), remaps the edges, removes crossing edges (distance 1e-05), finds the
// triangles of the edge graph in ascending (a, b, c) order, turns them outwards
// from the centroid of the merged vertices and writes them, corners rounded to
// float, as the facets of a binary STL file at stl_path (created or replaced
// only at the very end). Prints the seven console lines of the stage on
// standard output. Gives what it computed. Throws FileError, ObjError or
// StlError; the console lines printed before a failure stay, and a failure
// leaves stl_path untouched. A set stop flag ends it with RunStopped between
// two steps, before the STL is written. With a hold, the console lines and the
// finished STL are kept there instead.
SurfaceResult obj2stl_main_function(const std::string& obj_path, const std::string& stl_path,
                                    const StopFlag* stop = nullptr, OutputHold* hold = nullptr);

}  // namespace sarvel
