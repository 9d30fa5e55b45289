#pragma once
// The first half of wireframe cleaning: reading the wireframe OBJ file,
// merging near-coincident vertices and rewriting the edges onto the merged
// vertices. All arithmetic is in double precision; no step changes its inputs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/obj_reader.h"
#include "common/point3.h"
#include "common/stop.h"

namespace sarvel {

// An edge between two merged vertices (positions in the merged vertex list).
using MergedEdge = std::array<std::size_t, 2>;

// Takes edges between merged vertices; gives every distinct unordered pair of
// ends once, as (smaller end, larger end), the pairs in ascending order: a
// repeated or reversed edge counts once. An edge from a vertex to itself stays
// (as (a, a)).
std::vector<MergedEdge> distinct_edges(const std::vector<MergedEdge>& edges);

// Merged vertices and the merge map: idx_map[k] is the merged index of raw
// vertex k, for every raw vertex.
struct DeduplicatedVertices {
    std::vector<Point3> verts;
    std::vector<std::size_t> idx_map;
};

// Reads the wireframe OBJ file: "v x y z" lines (exactly three coordinates)
// and "l i j ..." polyline records, each pair of consecutive indices giving
// one edge (i - 1, j - 1). Gives the raw vertices and the raw edges in file
// order; the edges are not checked against the vertex count. Throws FileError
// or ObjError naming the file (and the line), and RunStopped when stop is set
// while the file is read.
ObjWireframe parse_obj_obj2stl(const std::string& filename, const StopFlag* stop = nullptr);

// Merges vertices closer than tol, first fit in vertex order: each raw vertex
// joins the earliest merged vertex at a Euclidean distance strictly below tol,
// or else becomes a new merged vertex with its own coordinates. Gives the
// merged vertices in order of first occurrence and the merge map. Candidates
// are found through a uniform grid, so the cost grows about linearly with the
// number of vertices; the result is exactly that of the exhaustive version
// (which it uses for a tol that is not positive, finite and of normal square).
DeduplicatedVertices deduplicate_vertices_obj2stl(const std::vector<Point3>& vertices, double tol = 0.1);

// The same merge by comparing each raw vertex with the merged vertices one by
// one; the reference that any faster search must match.
DeduplicatedVertices deduplicate_vertices_obj2stl_exhaustive(const std::vector<Point3>& vertices,
                                                             double tol = 0.1);

// Rewrites each raw edge (a, b) to (idx_map[a], idx_map[b]) in order, dropping
// edges whose two ends merged; duplicates and reversed pairs stay. Throws
// ObjError naming source and the edge when an index names no raw vertex
// (below 0 or not below idx_map.size()).
std::vector<MergedEdge> remap_edges_obj2stl(const std::vector<std::array<std::int64_t, 2>>& edges,
                                            const std::vector<std::size_t>& idx_map,
                                            const std::string& source = "OBJ");

}  // namespace sarvel
