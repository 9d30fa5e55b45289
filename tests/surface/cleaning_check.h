#pragma once
// Checks shared by the merging and crossing-removal tests: the grid-indexed
// passes against their exhaustive versions, on dome wireframes built in memory.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/obj_reader.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "surface/crossing_removal.h"
#include "surface/vertex_merging.h"

namespace sarvel {

using Edges = std::vector<MergedEdge>;

inline bool same_bits(const Point3& a, const Point3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline void expect_same_merge(const std::vector<Point3>& raw, double tol, const std::string& what) {
    const DeduplicatedVertices fast = deduplicate_vertices_obj2stl(raw, tol);
    const DeduplicatedVertices plain = deduplicate_vertices_obj2stl_exhaustive(raw, tol);
    ASSERT_EQ(fast.idx_map, plain.idx_map) << what;
    ASSERT_EQ(fast.verts.size(), plain.verts.size()) << what;
    for (std::size_t j = 0; j < fast.verts.size(); ++j) ASSERT_TRUE(same_bits(fast.verts[j], plain.verts[j])) << what;
}

// Returns the surviving edges after checking that both passes agree.
inline Edges expect_same_removal(const Edges& edges, const std::vector<Point3>& vertices, double tol,
                          const std::string& what) {
    const Edges fast = remove_crossing_edges_keep_horizontal_obj2stl(edges, vertices, tol);
    const Edges plain = remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(edges, vertices, tol);
    EXPECT_EQ(fast, plain) << what;
    return plain;
}

// The dome wireframe as the surface stage reads it, built in memory.
inline ObjWireframe dome_wireframe(std::int64_t n, std::int64_t segs, double z_cut, double tol = 0.02) {
    const SpiralFamily r = generate_spiral_ellipse(n, segs, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const SpiralFamily l = generate_spiral_ellipse(n, segs, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    const std::string text = wireframe_obj_text(r, l, find_intersections(r, l, tol).second, z_cut);
    return parse_obj_text(text, "dome", VertexFields::exactly_three, LineRecords::whole_polyline);
}
}  // namespace sarvel
