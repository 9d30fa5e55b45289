#pragma once
// Triangles of the cleaned edge graph and their outward orientation.

#include <array>
#include <cstddef>
#include <vector>

#include "common/point3.h"
#include "surface/vertex_merging.h"

namespace sarvel {

// Adjacency: graph[v] holds the neighbours of merged vertex v in ascending
// order, without repeats and without v itself. A vertex without edges has an
// empty list (or lies beyond the end of graph).
using Graph = std::vector<std::vector<std::size_t>>;

// A triangle's merged vertex indices (a, b, c) with a < b < c.
using TriangleIndices = std::array<std::size_t, 3>;

// A triangle of the surface: three corners in a fixed order, double precision.
using SurfaceTriangle = std::array<Point3, 3>;

// Builds the symmetric adjacency of the edges; duplicate and reversed edges
// collapse into one neighbour entry, an edge from a vertex to itself adds
// nothing. graph.size() is one more than the largest vertex with a neighbour.
Graph build_graph_obj2stl(const std::vector<MergedEdge>& edges);

// Every set of three pairwise joined vertices once, as its ascending triple
// (a, b, c), the triples in ascending lexicographic order. No geometric test.
std::vector<TriangleIndices> find_triangles_obj2stl(const Graph& graph);

// The vector (v2 - v1) x (v3 - v1), not normalised.
Point3 compute_normal_obj2stl(const Point3& v1, const Point3& v2, const Point3& v3);

// The component-wise mean of vertices: their left-to-right sum divided by the
// count. The mean of no vertices is the origin.
Point3 get_centroid_obj2stl(const std::vector<Point3>& vertices);

// Turns each triangle (v1, v2, v3) so that its normal points away from the
// centroid of vertices: when compute_normal_obj2stl(v1, v2, v3) .
// (((v1 + v2) + v3) / 3 - centroid) is strictly below 0 the triangle becomes
// (v1, v3, v2), otherwise it stays. Gives the triangles in the same order.
std::vector<SurfaceTriangle> ensure_outward_normals_obj2stl(const std::vector<SurfaceTriangle>& triangles,
                                                            const std::vector<Point3>& vertices);

// True when triangle (v1, v2, v3) faces the centroid, by the test of
// ensure_outward_normals_obj2stl, so that it must be turned to face outwards.
bool faces_inward_obj2stl(const SurfaceTriangle& triangle, const Point3& centroid);

// The same orientation on vertex indices: each (a, b, c) of triangles becomes
// (a, c, b) when its corners in vertices face the centroid of vertices, and
// stays otherwise. Gives the triples in the same order, so corner k of result i
// is corner k of ensure_outward_normals_obj2stl's triangle i.
std::vector<TriangleIndices> orient_outward_obj2stl(const std::vector<TriangleIndices>& triangles,
                                                    const std::vector<Point3>& vertices);

}  // namespace sarvel
