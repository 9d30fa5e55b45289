/*
 * Turns wireframe edges into closed-ring tubes, either as one explicit triangle mesh or as bare
 * frames. The loader checks edge indices against the vertex count before edges reach the builders.
 * Each edge then gets a frame, two unit directions perpendicular to it, and both rings are laid
 * out from that frame and one table of angles. An edge too short to have a direction yields no
 * frame and so adds nothing to either result.
 */
#include "tubes/tubes.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "common/obj_reader.h"

namespace sarvel {

RingAngles ring_angles(int segments) {
    RingAngles angles;
    const double two_pi = 2.0 * std::numbers::pi;
    for (int i = 0; i < segments; ++i) {
        // The full turn itself is left out, as it would repeat angle 0: 4 segments give 0, a
        // quarter, a half and three quarters of a turn. Zero or negative segments leave both lists
        // empty.
        const double theta = (two_pi * static_cast<double>(i)) / static_cast<double>(segments);
        angles.cos.push_back(std::cos(theta));
        angles.sin.push_back(std::sin(theta));
    }
    return angles;
}

TubeWireframe ucitaj_obj_vertices_i_ivice(const std::string& path, const StopFlag* stop) {
    // Tubes need exactly three coordinates per vertex and take one segment per line record.
    ObjWireframe obj = read_obj_file(path, VertexFields::exactly_three, LineRecords::first_segment, stop);
    TubeWireframe result;
    result.edges.reserve(obj.edges.size());
    const std::size_t count = obj.vertices.size();
    for (std::size_t e = 0; e < obj.edges.size(); ++e) {
        result.edges.push_back({checked_vertex_position(obj.edges[e][0], count, e, path),
                                checked_vertex_position(obj.edges[e][1], count, e, path)});
    }
    result.vertices = std::move(obj.vertices);
    return result;
}

std::optional<TubeFrame> tube_frame(const Point3& p1, const Point3& p2) {
    const Point3 v = p2 - p1;
    const double length = norm(v);
    // Returning here keeps the division below away from a zero or tiny length.
    if (length < 1e-08) return std::nullopt;

    const Point3 axis = v / length;
    // An almost vertical edge takes the x axis as reference, any other the z axis.
    const Point3 ortho = (std::abs(axis.x) < 0.001 && std::abs(axis.y) < 0.001) ? Point3{1.0, 0.0, 0.0}
                                                                                : Point3{0.0, 0.0, 1.0};
    // The reference must not be parallel to the axis, or this product would vanish and its
    // normalisation fail. A vertical axis (0, 0, 1) with reference x gives n1 = (0, 1, 0) and n2 =
    // (-1, 0, 0).
    const Point3 c1 = cross(axis, ortho);
    const Point3 n1 = c1 / norm(c1);
    const Point3 c2 = cross(axis, n1);
    const Point3 n2 = c2 / norm(c2);
    return TubeFrame{p1, p2, n1, n2};
}

TubeMesh napravi_cilindar(const Point3& p1, const Point3& p2, double radius, int segments) {
    TubeMesh tube;
    if (segments <= 0) return tube;
    const std::optional<TubeFrame> frame = tube_frame(p1, p2);
    if (!frame) return tube;

    const auto s = static_cast<std::size_t>(segments);
    const RingAngles angles = ring_angles(segments);
    tube.vertices.reserve(2 * s);
    // The p1 ring takes positions 0 to s - 1 and the p2 ring s to 2s - 1; tube_vertex_rows writes
    // the same order.
    for (std::size_t i = 0; i < s; ++i) tube.vertices.push_back(p1 + ring_offset(*frame, radius, angles, i));
    for (std::size_t i = 0; i < s; ++i) tube.vertices.push_back(p2 + ring_offset(*frame, radius, angles, i));

    tube.triangles.reserve(2 * s);
    for (std::size_t i = 0; i < s; ++i) {
        for (const TubeTriangle& t : tube_side(i, s)) tube.triangles.push_back(t);
    }
    return tube;
}

TubeMesh build_tube_mesh(const TubeWireframe& wireframe, double radius, int segments) {
    const std::size_t per_tube = segments > 0 ? 2 * static_cast<std::size_t>(segments) : 0;
    std::vector<Point3> sve_verteksi;
    std::vector<TubeTriangle> sve_face;
    sve_verteksi.reserve(wireframe.edges.size() * per_tube);
    sve_face.reserve(wireframe.edges.size() * per_tube);
    std::size_t offset = 0;
    for (const auto& [i1, i2] : wireframe.edges) {
        const TubeMesh tube = napravi_cilindar(wireframe.vertices.at(i1), wireframe.vertices.at(i2), radius, segments);
        sve_verteksi.insert(sve_verteksi.end(), tube.vertices.begin(), tube.vertices.end());
        for (const TubeTriangle& t : tube.triangles) {
            sve_face.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
        }
        // Advances by the vertices really added, so a skipped edge leaves no gap: with 8 segments
        // the second tube built starts at 16.
        offset += tube.vertices.size();
    }
    return {std::move(sve_verteksi), std::move(sve_face)};
}

std::vector<TubeFrame> tube_frames(const TubeWireframe& wireframe) {
    std::vector<TubeFrame> tubes;
    tubes.reserve(wireframe.edges.size());
    for (const auto& [i1, i2] : wireframe.edges) {
        // Skipped edges shift later frames, so a frame's position may differ from its edge's.
        if (auto frame = tube_frame(wireframe.vertices.at(i1), wireframe.vertices.at(i2))) tubes.push_back(*frame);
    }
    return tubes;
}

}  // namespace sarvel
