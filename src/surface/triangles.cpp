/*
 * Finds the triangles in an edge graph and turns them away from the vertices' centroid. The graph
 * builder sorts each neighbour list, and the triangle search relies on that order. Orientation
 * exists for corner points and for index triples; both share one facing test, so they turn the
 * same triangles.
 */
#include "surface/triangles.h"

#include <algorithm>

#include "common/triangle_geometry.h"

namespace sarvel {

// Edges (0,2), (2,0) and (2,2) give three lists: {2}, {} and {0}.
Graph build_graph_obj2stl(const std::vector<MergedEdge>& edges) {
    Graph graph;
    for (const auto& [a, b] : edges) {
        if (a == b) continue;
        const std::size_t needed = std::max(a, b) + 1;
        if (graph.size() < needed) graph.resize(needed);
        graph[a].push_back(b);
        graph[b].push_back(a);
    }
    for (auto& neighbours : graph) {
        // Sorting must precede unique, which drops only adjacent repeats.
        std::sort(neighbours.begin(), neighbours.end());
        neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
    }
    return graph;
}

// Looking only upwards, from a to b and from b to c, finds each triangle once. With edges 0-1,
// 0-2, 1-2, 1-3 and 2-3, a=0 and b=1 share 2, giving (0,1,2); a=1 and b=2 share 3, giving (1,2,3).
std::vector<TriangleIndices> find_triangles_obj2stl(const Graph& graph) {
    std::vector<TriangleIndices> triangles;
    for (std::size_t a = 0; a < graph.size(); ++a) {
        const auto& na = graph[a];
        for (auto ib = std::upper_bound(na.begin(), na.end(), a); ib != na.end(); ++ib) {
            const std::size_t b = *ib;
            const auto& nb = graph[b];
            // Common neighbours above b, by walking both sorted lists together.
            auto ia = std::upper_bound(na.begin(), na.end(), b);
            auto ic = std::upper_bound(nb.begin(), nb.end(), b);
            while (ia != na.end() && ic != nb.end()) {
                if (*ia < *ic) {
                    ++ia;
                } else if (*ic < *ia) {
                    ++ic;
                } else {
                    triangles.push_back({a, b, *ia});
                    ++ia;
                    ++ic;
                }
            }
        }
    }
    return triangles;
}

Point3 compute_normal_obj2stl(const Point3& v1, const Point3& v2, const Point3& v3) {
    return triangle_normal(v1, v2, v3);
}

Point3 get_centroid_obj2stl(const std::vector<Point3>& vertices) { return centroid(vertices); }

std::vector<SurfaceTriangle> ensure_outward_normals_obj2stl(const std::vector<SurfaceTriangle>& triangles,
                                                            const std::vector<Point3>& vertices) {
    const Point3 centroid = get_centroid_obj2stl(vertices);
    std::vector<SurfaceTriangle> oriented;
    oriented.reserve(triangles.size());
    for (const SurfaceTriangle& t : triangles) {
        if (faces_inward_obj2stl(t, centroid)) {
            // Swapping the last two corners reverses the normal and keeps the first corner in
            // place.
            oriented.push_back({t[0], t[2], t[1]});
        } else {
            oriented.push_back(t);
        }
    }
    return oriented;
}

// With the centroid at the origin, corners (0,0,1), (0,1,1), (1,0,1) have normal (0,0,-1) and a
// dot product of -1, so they face inward. A zero-area triangle gives 0 and stays as it is.
bool faces_inward_obj2stl(const SurfaceTriangle& triangle, const Point3& centroid) {
    const auto& [v1, v2, v3] = triangle;
    const Point3 n = compute_normal_obj2stl(v1, v2, v3);
    const Point3 m = ((v1 + v2) + v3) / 3.0;
    return dot(n, m - centroid) < 0.0;
}

// Every index must be below vertices.size(). A turned triple is no longer ascending.
std::vector<TriangleIndices> orient_outward_obj2stl(const std::vector<TriangleIndices>& triangles,
                                                    const std::vector<Point3>& vertices) {
    const Point3 centroid = get_centroid_obj2stl(vertices);
    std::vector<TriangleIndices> oriented;
    oriented.reserve(triangles.size());
    for (const auto& [a, b, c] : triangles) {
        if (faces_inward_obj2stl({vertices[a], vertices[b], vertices[c]}, centroid)) {
            oriented.push_back({a, c, b});
        } else {
            oriented.push_back({a, b, c});
        }
    }
    return oriented;
}

}  // namespace sarvel
