#include "surface/cleaning.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace sarvel {

ObjWireframe parse_obj_obj2stl(const std::string& filename) {
    return read_obj_file(filename, VertexFields::exactly_three, LineRecords::whole_polyline);
}

DeduplicatedVertices deduplicate_vertices_obj2stl(const std::vector<Point3>& vertices, double tol) {
    return deduplicate_vertices_obj2stl_exhaustive(vertices, tol);
}

DeduplicatedVertices deduplicate_vertices_obj2stl_exhaustive(const std::vector<Point3>& vertices, double tol) {
    DeduplicatedVertices result;
    result.idx_map.reserve(vertices.size());
    for (const Point3& v : vertices) {
        std::size_t j = 0;
        while (j < result.verts.size() && !(norm(v - result.verts[j]) < tol)) ++j;
        if (j == result.verts.size()) result.verts.push_back(v);
        result.idx_map.push_back(j);
    }
    return result;
}

std::vector<MergedEdge> remap_edges_obj2stl(const std::vector<std::array<std::int64_t, 2>>& edges,
                                            const std::vector<std::size_t>& idx_map, const std::string& source) {
    std::vector<MergedEdge> result;
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const std::size_t a = idx_map[checked_vertex_position(edges[k][0], idx_map.size(), k, source)];
        const std::size_t b = idx_map[checked_vertex_position(edges[k][1], idx_map.size(), k, source)];
        if (a != b) result.push_back({a, b});
    }
    return result;
}

bool segments_intersect(const Point3& p1, const Point3& p2, const Point3& q1, const Point3& q2, double tol) {
    const Point3 u = p2 - p1;
    const Point3 v = q2 - q1;
    const Point3 w0 = p1 - q1;
    const double a = dot(u, u);
    const double b = dot(u, v);
    const double c = dot(v, v);
    const double d = dot(u, w0);
    const double e = dot(v, w0);
    const double denom = a * c - b * b;
    if (std::fabs(denom) < 1e-15) return false;
    const double sc = (b * e - c * d) / denom;
    const double tc = (a * e - b * d) / denom;
    if (sc < 0.0 || sc > 1.0 || tc < 0.0 || tc > 1.0) return false;
    const Point3 closest_p = p1 + sc * u;
    const Point3 closest_q = q1 + tc * v;
    return norm(closest_p - closest_q) < tol;
}

double vertical_angle(const Point3& p1, const Point3& p2) {
    const Point3 v = p2 - p1;
    if (norm(v) == 0.0) return std::numbers::pi / 2;
    const double h = std::sqrt(v.x * v.x + v.y * v.y);
    if (h == 0.0) return std::numbers::pi / 2;
    return std::atan(std::fabs(v.z) / h);
}

std::vector<MergedEdge> remove_crossing_edges_keep_horizontal_obj2stl(const std::vector<MergedEdge>& edges,
                                                                      const std::vector<Point3>& vertices,
                                                                      double tol) {
    return remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices, tol);
}

std::vector<MergedEdge> remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(
    const std::vector<MergedEdge>& edges, const std::vector<Point3>& vertices, double tol) {
    for (std::size_t k = 0; k < edges.size(); ++k) {
        for (std::size_t end : edges[k]) {
            if (end >= vertices.size()) {
                throw std::out_of_range("ivica " + std::to_string(k + 1) + " pominje vrh " + std::to_string(end + 1) +
                                        ", a ima " + std::to_string(vertices.size()) + " vrhova");
            }
        }
    }
    const std::size_t n = edges.size();
    std::vector<bool> keep(n, true);
    for (std::size_t i = 0; i < n; ++i) {
        if (!keep[i]) continue;
        const auto [a1, a2] = edges[i];
        const Point3& p1 = vertices[a1];
        const Point3& p2 = vertices[a2];
        for (std::size_t j = i + 1; j < n; ++j) {
            if (!keep[j]) continue;
            const auto [b1, b2] = edges[j];
            // Edges that share an end (or repeat a pair) are never tested.
            if (a1 == a2 || a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2 || b1 == b2) continue;
            const Point3& q1 = vertices[b1];
            const Point3& q2 = vertices[b2];
            if (!segments_intersect(p1, p2, q1, q2, tol)) continue;
            const double angle_i = vertical_angle(p1, p2);
            const double angle_j = vertical_angle(q1, q2);
            if (angle_i <= angle_j) {
                keep[j] = false;
            } else {
                keep[i] = false;
                break;
            }
        }
    }
    std::vector<MergedEdge> result;
    for (std::size_t k = 0; k < n; ++k) {
        if (keep[k]) result.push_back(edges[k]);
    }
    return result;
}

}  // namespace sarvel
