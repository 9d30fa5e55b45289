#include "tubes/tubes.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "common/file_io.h"
#include "common/number_format.h"
#include "common/obj_reader.h"
#include "common/paths.h"
#include "formats/ply.h"

namespace sarvel {

TubeWireframe ucitaj_obj_vertices_i_ivice(const std::string& path) {
    // Tubes need exactly three coordinates per vertex and take one segment per line record.
    ObjWireframe obj = read_obj_file(path, VertexFields::exactly_three, LineRecords::first_segment);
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

TubeMesh napravi_cilindar(const Point3& p1, const Point3& p2, double radius, int segments) {
    TubeMesh tube;
    const Point3 v = p2 - p1;
    const double length = norm(v);
    if (length < 1e-08 || segments <= 0) return tube;

    const Point3 axis = v / length;
    // An almost vertical edge takes the x axis as reference, any other the z axis.
    const Point3 ortho = (std::abs(axis.x) < 0.001 && std::abs(axis.y) < 0.001) ? Point3{1.0, 0.0, 0.0}
                                                                                : Point3{0.0, 0.0, 1.0};
    const Point3 c1 = cross(axis, ortho);
    const Point3 n1 = c1 / norm(c1);
    const Point3 c2 = cross(axis, n1);
    const Point3 n2 = c2 / norm(c2);

    const auto s = static_cast<std::size_t>(segments);
    std::vector<Point3> circle_p1(s);
    std::vector<Point3> circle_p2(s);
    const double two_pi = 2.0 * std::numbers::pi;
    for (std::size_t i = 0; i < s; ++i) {
        const double theta = (two_pi * static_cast<double>(i)) / static_cast<double>(segments);
        const Point3 d = std::cos(theta) * n1 + std::sin(theta) * n2;
        const Point3 offset = radius * d;
        circle_p1[i] = p1 + offset;
        circle_p2[i] = p2 + offset;
    }
    tube.vertices = std::move(circle_p1);
    tube.vertices.insert(tube.vertices.end(), circle_p2.begin(), circle_p2.end());

    tube.triangles.reserve(2 * s);
    for (std::size_t i = 0; i < s; ++i) {
        const std::size_t next = (i + 1) % s;
        tube.triangles.push_back({i, next, next + s});
        tube.triangles.push_back({i, next + s, i + s});
    }
    return tube;
}

TubeMesh napravi_cevi(const TubeWireframe& wireframe, double radius, int segments) {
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
        offset += tube.vertices.size();
    }
    return {std::move(sve_verteksi), std::move(sve_face)};
}

std::string tube_ply_text(const std::vector<Point3>& verts, const std::vector<TubeTriangle>& faces, Rgb boja) {
    std::string out;
    // A vertex row is at most about 3 * 25 + 13 characters, a face row 3 + 3 * 21.
    out.reserve(256 + verts.size() * 96 + faces.size() * 40);
    append_ply_header(out, {
                               {"vertex",
                                verts.size(),
                                {{"float", "x"},
                                 {"float", "y"},
                                 {"float", "z"},
                                 {"uchar", "red"},
                                 {"uchar", "green"},
                                 {"uchar", "blue"}}},
                               {"face", faces.size(), {{"list uchar int", "vertex_indices"}}},
                           });

    // The colour is the same on every row: format it once.
    std::string colour;
    colour.push_back(' ');
    append_int(colour, boja.red);
    colour.push_back(' ');
    append_int(colour, boja.green);
    colour.push_back(' ');
    append_int(colour, boja.blue);
    colour.push_back('\n');

    for (const Point3& p : verts) {
        append_double(out, p.x);
        out.push_back(' ');
        append_double(out, p.y);
        out.push_back(' ');
        append_double(out, p.z);
        out.append(colour);
    }
    for (const TubeTriangle& t : faces) {
        out.append("3 ");
        append_int(out, static_cast<std::int64_t>(t[0]));
        out.push_back(' ');
        append_int(out, static_cast<std::int64_t>(t[1]));
        out.push_back(' ');
        append_int(out, static_cast<std::int64_t>(t[2]));
        out.push_back('\n');
    }
    return out;
}

void sacuvaj_ply(const std::vector<Point3>& verts, const std::vector<TubeTriangle>& faces,
                 const std::string& filename, Rgb boja) {
    write_file(filename, tube_ply_text(verts, faces, boja));
}

void obj2ply_main_function(const std::string& filename, int color_index) {
    const Rgb boja = boja_for_index(color_index);
    const TubeWireframe wireframe = ucitaj_obj_vertices_i_ivice(filename);
    const TubeMesh mesh = napravi_cevi(wireframe);
    sacuvaj_ply(mesh.vertices, mesh.triangles, extension_stem(filename) + ".ply", boja);
}

}  // namespace sarvel
