#include "tubes/tube_ply.h"

#include <functional>
#include <string_view>
#include <utility>

#include "common/block_stream.h"
#include "common/file_io.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "formats/ply.h"

namespace sarvel {

namespace {

// Formatted text is written out whenever the buffer grows past this size, so
// a file of hundreds of megabytes never sits in memory whole.
constexpr std::size_t CHUNK_BYTES = std::size_t{8} << 20;

void append_tube_ply_header(std::string& out, std::size_t vertices, std::size_t faces) {
    append_ply_header(out, {
                               {"vertex",
                                vertices,
                                {{"float", "x"},
                                 {"float", "y"},
                                 {"float", "z"},
                                 {"uchar", "red"},
                                 {"uchar", "green"},
                                 {"uchar", "blue"}}},
                               {"face", faces, {{"list uchar int", "vertex_indices"}}},
                           });
}

// " r g b\n": the same end on every vertex row, formatted once.
std::string colour_row_end(Rgb boja) {
    std::string end;
    end.push_back(' ');
    append_int(end, boja.red);
    end.push_back(' ');
    append_int(end, boja.green);
    end.push_back(' ');
    append_int(end, boja.blue);
    end.push_back('\n');
    return end;
}

void append_vertex_row(std::string& out, const Point3& p, std::string_view row_end) {
    append_xyz(out, p);
    out.append(row_end);
}

void append_face_row(std::string& out, const TubeTriangle& t) {
    out.append("3 ");
    append_int(out, static_cast<std::int64_t>(t[0]));
    out.push_back(' ');
    append_int(out, static_cast<std::int64_t>(t[1]));
    out.push_back(' ');
    append_int(out, static_cast<std::int64_t>(t[2]));
    out.push_back('\n');
}

// Appends the header and all rows of an explicit mesh to out, calling
// flush() after every row so that a writer can hand full chunks on.
template <typename Flush>
void append_mesh_ply(std::string& out, const std::vector<Point3>& verts, const std::vector<TubeTriangle>& faces,
                     Rgb boja, Flush flush) {
    append_tube_ply_header(out, verts.size(), faces.size());
    const std::string row_end = colour_row_end(boja);
    for (const Point3& p : verts) {
        append_vertex_row(out, p, row_end);
        flush();
    }
    for (const TubeTriangle& t : faces) {
        append_face_row(out, t);
        flush();
    }
}

// A file written through a reused buffer of about CHUNK_BYTES.
struct ChunkedFile {
    OutputFile file;
    std::string buffer;
};

ChunkedFile open_chunked(const std::string& path) {
    ChunkedFile out{open_output(path), {}};
    out.buffer.reserve(CHUNK_BYTES + 4096);
    return out;
}

void flush_if_full(ChunkedFile& out) {
    if (out.buffer.size() >= CHUNK_BYTES) {
        write_output(out.file, out.buffer);
        out.buffer.clear();
    }
}

void commit_chunked(ChunkedFile& out) {
    write_output(out.file, out.buffer);
    out.buffer.clear();
    commit_output(out.file);
}

// Tubes per block of vertex rows (about 4 MiB of text) and of face rows.
constexpr std::size_t VERTEX_BLOCK_TUBES = 2048;
constexpr std::size_t FACE_BLOCK_TUBES = 4096;

// The vertex rows of tubes [first, last), both rings of each in turn.
// Frame of tube t (0-based, in file order).
using FrameOf = std::function<TubeFrame(std::size_t)>;

void tube_vertex_rows(std::string& out, const FrameOf& frame_of, std::size_t first, std::size_t last, double radius,
                      const RingAngles& angles, std::string_view row_end) {
    const std::size_t s = angles.cos.size();
    out.reserve((last - first) * 2 * s * 80);
    std::vector<Point3> offsets(s);
    for (std::size_t t = first; t < last; ++t) {
        const TubeFrame frame = frame_of(t);
        for (std::size_t i = 0; i < s; ++i) offsets[i] = ring_offset(frame, radius, angles, i);
        for (std::size_t i = 0; i < s; ++i) append_vertex_row(out, frame.p1 + offsets[i], row_end);
        for (std::size_t i = 0; i < s; ++i) append_vertex_row(out, frame.p2 + offsets[i], row_end);
    }
}

// The face rows of tubes [first, last) with s sides: tube t's vertices start
// at row t * 2s. Each of the 2s positions of a tube is formatted once and
// copied into the three rows that use it.
void tube_face_rows(std::string& out, std::size_t first, std::size_t last, std::size_t s) {
    out.reserve((last - first) * 2 * s * 32);
    std::string numbers;
    std::vector<std::size_t> starts(2 * s + 1);
    for (std::size_t t = first; t < last; ++t) {
        numbers.clear();
        for (std::size_t k = 0; k < 2 * s; ++k) {
            starts[k] = numbers.size();
            append_int(numbers, static_cast<std::int64_t>(t * 2 * s + k));
        }
        starts[2 * s] = numbers.size();
        const auto number = [&](std::size_t k) {
            return std::string_view(numbers).substr(starts[k], starts[k + 1] - starts[k]);
        };
        for (std::size_t i = 0; i < s; ++i) {
            for (const TubeTriangle& tri : tube_side(i, s)) {
                out.append("3 ");
                out.append(number(tri[0]));
                out.push_back(' ');
                out.append(number(tri[1]));
                out.push_back(' ');
                out.append(number(tri[2]));
                out.push_back('\n');
            }
        }
    }
}

}  // namespace

std::string tube_ply_text(const std::vector<Point3>& verts, const std::vector<TubeTriangle>& faces, Rgb boja) {
    std::string out;
    // A vertex row is at most about 3 * 25 + 13 characters, a face row 3 + 3 * 21.
    out.reserve(256 + verts.size() * 96 + faces.size() * 40);
    append_mesh_ply(out, verts, faces, boja, [] {});
    return out;
}

void sacuvaj_ply(const std::vector<Point3>& verts, const std::vector<TubeTriangle>& faces,
                 const std::string& filename, Rgb boja) {
    ChunkedFile out = open_chunked(filename);
    append_mesh_ply(out.buffer, verts, faces, boja, [&out] { flush_if_full(out); });
    commit_chunked(out);
}

namespace {

// The tube PLY of tube_count tubes whose frames frame_of gives, as
// save_tube_frames_ply documents.
void save_tube_ply(std::size_t tube_count, const FrameOf& frame_of, const std::string& filename, Rgb boja,
                   double radius, int segments, const StopFlag* stop, OutputHold* hold = nullptr) {
    // Without sides a tube has no vertices and no triangles at all.
    const std::size_t s = segments > 0 ? static_cast<std::size_t>(segments) : 0;
    const std::size_t count = s > 0 ? tube_count : 0;
    const RingAngles angles = ring_angles(segments);
    const std::string row_end = colour_row_end(boja);

    std::string header;
    append_tube_ply_header(header, count * 2 * s, count * 2 * s);
    OutputFile file = open_output(filename);
    write_output(file, header);
    // Formatting dominates: blocks of rows are formatted on the worker pool
    // while this thread writes the finished ones in order.
    format_and_write_blocks(
        file, count, VERTEX_BLOCK_TUBES,
        [&](std::string& out, std::size_t first, std::size_t last) {
            tube_vertex_rows(out, frame_of, first, last, radius, angles, row_end);
        },
        stop);
    format_and_write_blocks(
        file, count, FACE_BLOCK_TUBES,
        [s](std::string& out, std::size_t first, std::size_t last) { tube_face_rows(out, first, last, s); }, stop);
    finish_output(file, hold);
}

}  // namespace

void save_tube_frames_ply(const std::vector<TubeFrame>& tubes, const std::string& filename, Rgb boja,
                          double radius, int segments, const StopFlag* stop) {
    save_tube_ply(
        tubes.size(), [&tubes](std::size_t t) { return tubes[t]; }, filename, boja, radius, segments, stop);
}

std::string tube_ply_path(const std::string& obj_path) { return extension_stem(obj_path) + ".ply"; }

void obj2ply_main_function(const std::string& filename, int color_index, const StopFlag* stop, OutputHold* hold) {
    const Rgb boja = color_for_index(color_index);
    const TubeWireframe wireframe = ucitaj_obj_vertices_i_ivice(filename, stop);
    check_stop(stop);
    // The edges that make a tube are found before the file is opened; each
    // tube's frame is built again where its rows are formatted, as holding
    // every frame would take 96 bytes per edge.
    std::vector<std::size_t> tube_edges;
    tube_edges.reserve(wireframe.edges.size());
    for (std::size_t e = 0; e < wireframe.edges.size(); ++e) {
        const auto& [i1, i2] = wireframe.edges[e];
        if (tube_frame(wireframe.vertices.at(i1), wireframe.vertices.at(i2))) tube_edges.push_back(e);
    }
    check_stop(stop);
    const FrameOf frame_of = [&](std::size_t t) {
        const auto& [i1, i2] = wireframe.edges[tube_edges[t]];
        return *tube_frame(wireframe.vertices[i1], wireframe.vertices[i2]);
    };
    save_tube_ply(tube_edges.size(), frame_of, tube_ply_path(filename), boja, RADIUS, CYLINDER_SEGMENTS, stop,
                  hold);
}

}  // namespace sarvel
