#pragma once
// Connectors (hubs): the axis of each surface vertex, the angles of the struts
// at it, and the grouping of connectors into kinds by their angles.
//
// Angles are in degrees. The axis of a connector points outward; the struts
// around it are taken counter-clockwise as seen from outside, looking down the
// axis onto the connector.

#include <cstddef>
#include <vector>

#include "common/point3.h"
#include "surface/triangles.h"

namespace sarvel {

// Takes the merged vertices and the outward triangles (corner order gives the
// outward normal (B - A) x (C - A)); gives the axis of every vertex: the sum
// of the unit normals of the triangles around it, each weighted by the
// triangle's interior angle at the vertex, scaled to unit length. A vertex in
// no triangle of non-zero area gets the unit vector from the centroid of all
// vertices to it, or (0, 0, 1) when it lies at the centroid.
std::vector<Point3> vertex_axes(const std::vector<Point3>& vertices, const std::vector<TriangleIndices>& triangles);

// Takes two vectors; gives the angle between them, atan2(|u x v|, u . v), in
// degrees from 0 to 180 (0 when either is zero).
double angle_between(const Point3& u, const Point3& v);

// Takes a connector's position, the other end of a strut and the connector's
// unit axis; gives the strut's bend angle there: the signed angle between the
// strut and the plane through the connector perpendicular to the axis,
// positive when the strut runs below that plane (as on a convex dome), from
// -90 to 90.
double bend_angle(const Point3& connector, const Point3& other_end, const Point3& axis);

// Takes the two ends of a strut and the unit axes of the connectors there;
// gives the strut's roll between its ends: the signed angle, in degrees from
// -180 to 180, from the plane through the strut and axis_a to the plane
// through the strut and axis_b, turning right-handed about the direction from
// a to b. Turning the strut end for end (swapping a with b and their axes)
// gives the same roll; a mirror image gives its negative. 0 where an axis runs
// along the strut, as no plane is defined there.
double strut_roll(const Point3& a, const Point3& b, const Point3& axis_a, const Point3& axis_b);

// The struts of one connector in order around its axis.
struct AroundAxis {
    std::vector<std::size_t> order;  // positions in the directions given, counter-clockwise
    std::vector<double> gaps;        // gaps[i]: from strut order[i] to strut order[i + 1]
                                     // (the last back to the first); they add up to 360
};

// Takes a unit axis and the directions of the struts from the connector;
// gives their order around the axis: each direction projected onto the plane
// perpendicular to the axis and taken counter-clockwise (seen from the tip of
// the axis) from the first direction that has a projection; equal azimuths
// keep their given order. One strut has a single gap of 360.
AroundAxis order_around_axis(const Point3& axis, const std::vector<Point3>& directions);

// The kinds of a list of angle cycles.
struct CycleKinds {
    std::vector<std::size_t> kind_of;   // kind of each cycle, numbered 0, 1, ... by first appearance
    std::vector<std::size_t> rotation;  // start in each cycle of its kind's canonical sequence
    std::vector<std::size_t> first;     // for each kind, the cycle that opened it
};

// Takes cycles (the gaps around each connector) and a tolerance (0 or more);
// gives their kinds. Cycle c rotated by r is c[r], c[r + 1], ..., c[r - 1]. A
// kind's canonical sequence is the smallest rotation, compared element by
// element, of the cycle that opened it (the earliest start among equal ones).
// In order, each cycle joins the first kind of the same length that has a
// rotation differing from the canonical sequence by at most tol in every
// element (its rotation is the one with the smallest largest difference, the
// earliest on a tie), or else opens a new kind. Cycles are not read backwards:
// a connector and its mirror image are different kinds unless their cycles
// match as rotations. Candidates are found by indexing each kind under its
// valence and its rounded largest and smallest angle, so the cost grows about
// linearly with the number of cycles; the result equals that of
// group_angle_cycles_exhaustive.
CycleKinds group_angle_cycles(const std::vector<std::vector<double>>& cycles, double tol);

// The same grouping comparing each cycle with every kind in turn; the
// reference that the indexed search must match.
CycleKinds group_angle_cycles_exhaustive(const std::vector<std::vector<double>>& cycles, double tol);

}  // namespace sarvel
