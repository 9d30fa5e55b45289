#pragma once
// The second half of wireframe cleaning: removing one edge of every pair of
// crossing edges, keeping the flatter one. All arithmetic is in double
// precision; no step changes its inputs.

#include <vector>

#include "common/point3.h"
#include "surface/vertex_merging.h"

namespace sarvel {

// True when segments p1-p2 and q1-q2 cross: the closest points of their
// carrier lines lie within both segments (parameters in [0, 1], not clamped)
// and closer than tol. Lines with |a*c - b*b| below 1e-15 count as parallel
// and never cross.
bool segments_intersect(const Point3& p1, const Point3& p2, const Point3& q1, const Point3& q2, double tol = 1e-05);

// Elevation angle of segment p1-p2 in radians, atan(|dz| / sqrt(dx*dx + dy*dy))
// from 0 to pi/2; pi/2 for a vertical segment or one of zero length.
double vertical_angle(const Point3& p1, const Point3& p2);

// Greedy crossing removal in ascending edge order: of two crossing edges with
// four distinct ends, the steeper one is removed (the earlier one on equal
// angles), and an edge once removed is never compared again. Gives the
// surviving edges in their order. Only edges whose widened bounding boxes
// overlap are compared, found through a uniform grid, and copies of an edge
// (the same ends in the same order) are compared together, so the cost grows
// about linearly also where many edges share both ends; the removals are
// exactly those of the exhaustive version. Throws std::out_of_range when an
// edge names a vertex beyond vertices.
std::vector<MergedEdge> remove_crossing_edges_keep_horizontal_obj2stl(const std::vector<MergedEdge>& edges,
                                                                      const std::vector<Point3>& vertices,
                                                                      double tol = 1e-05);

// The same removal by testing every pair; the reference that any faster search
// must match.
std::vector<MergedEdge> remove_crossing_edges_keep_horizontal_obj2stl_exhaustive(
    const std::vector<MergedEdge>& edges, const std::vector<Point3>& vertices, double tol = 1e-05);

}  // namespace sarvel
