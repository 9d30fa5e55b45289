#pragma once
// The tube geometry: every wireframe edge becomes a thin open 16-sided
// cylinder, built from the edge's frame and the angles of its ring points.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/point3.h"
#include "common/stop.h"

namespace sarvel {

// Tube radius, in the length unit of the wireframe.
inline constexpr double RADIUS = 0.01;
// Number of sides of every tube.
inline constexpr int CYLINDER_SEGMENTS = 16;

// Three 0-based vertex positions of one triangle.
using TubeTriangle = std::array<std::size_t, 3>;

// The wireframe as the tube stage reads it: vertices in file order and edges
// as pairs of 0-based vertex positions in file order, every one checked to
// name an existing vertex.
struct TubeWireframe {
    std::vector<Point3> vertices;
    std::vector<std::array<std::size_t, 2>> edges;
};

// One tube, or all tubes together: vertices, and triangles as positions into
// those vertices.
struct TubeMesh {
    std::vector<Point3> vertices;
    std::vector<TubeTriangle> triangles;
};

// One tube reduced to what its vertices are made of: the edge's two ends and
// the unit vectors n1, n2 across it. Ring point i around an end e is
// e + radius * (cos(theta_i) * n1 + sin(theta_i) * n2), theta_i = (2 pi i) / S.
struct TubeFrame {
    Point3 p1, p2;
    Point3 n1, n2;
};

// cos and sin of theta_i = (2 pi i) / segments, with 2 pi formed first, for
// i = 0 .. segments - 1.
struct RingAngles {
    std::vector<double> cos, sin;
};
RingAngles ring_angles(int segments);

// The offset of ring point i from its end, radius * (cos_i * n1 + sin_i * n2);
// ring point i around an end is end + offset.
inline Point3 ring_offset(const TubeFrame& frame, double radius, const RingAngles& angles, std::size_t i) {
    const Point3 d = angles.cos[i] * frame.n1 + angles.sin[i] * frame.n2;
    return radius * d;
}

// The two triangles of side i of a tube with s sides, as positions into the
// tube's own vertices: (i, i', i' + s) and (i, i' + s, i + s), i' = (i + 1) mod s.
inline std::array<TubeTriangle, 2> tube_side(std::size_t i, std::size_t s) {
    const std::size_t next = (i + 1) % s;
    return {{{i, next, next + s}, {i, next + s, i + s}}};
}

// Reads the wireframe OBJ file at path. A vertex record must be exactly
// "v x y z"; a line record gives the edge between its first two vertex numbers
// (further numbers are ignored). Edges are checked only after the whole file
// has been read, so a line record may precede the vertices it names. Throws
// FileError or ObjError (naming the path and the line) for an unreadable file,
// a malformed record, or a vertex number outside 1..vertex count; RunStopped
// when stop is set while the file is read.
TubeWireframe ucitaj_obj_vertices_i_ivice(const std::string& path, const StopFlag* stop = nullptr);

// The frame of the tube around the segment p1-p2: n1 = axis x ortho and
// n2 = axis x n1, each normalised, where ortho is the x axis for an almost
// vertical edge and the z axis otherwise. Nothing for a segment shorter than
// 1e-08, which gets no tube.
std::optional<TubeFrame> tube_frame(const Point3& p1, const Point3& p2);

// Builds the open tube of the given radius and number of sides around the
// segment p1-p2: first the ring around p1 (positions 0..segments-1), then the
// ring around p2 (segments..2*segments-1), and 2*segments triangles whose
// normals point away from the segment. A segment shorter than 1e-08 (and a
// segments count of 0 or less) gives an empty tube.
TubeMesh napravi_cilindar(const Point3& p1, const Point3& p2, double radius, int segments = CYLINDER_SEGMENTS);

// Builds the tubes of all edges in edge order into one mesh; each tube's
// triangles are shifted by the number of vertices before it. Edges without a
// tube add nothing.
TubeMesh build_tube_mesh(const TubeWireframe& wireframe, double radius = RADIUS, int segments = CYLINDER_SEGMENTS);

// The frames of all edges that get a tube, in edge order: the whole tube
// model in a compact form (four points per tube instead of 32 vertices and 32
// triangles), from which save_tube_frames_ply writes exactly the mesh that
// build_tube_mesh builds.
std::vector<TubeFrame> tube_frames(const TubeWireframe& wireframe);

}  // namespace sarvel
