#include "lines/lines.h"

#include <cstdint>

#include "common/paths.h"
#include "formats/dxf.h"

namespace sarvel {
namespace {

// Lines per formatted block: some 3.5 MiB of text at about 210 bytes a line.
constexpr std::size_t LINES_PER_BLOCK = 16384;

}  // namespace

ObjWireframe read_obj_vertices_and_lines(const std::string& filename, const StopFlag* stop) {
    return read_obj_file(filename, VertexFields::at_least_three, LineRecords::first_segment, stop);
}

std::string line_dxf_path(const std::string& obj_file) { return last_dot_stem(obj_file) + ".dxf"; }

void obj2dxf_main_function(const std::string& obj_file, const StopFlag* stop, OutputHold* hold) {
    const std::string output_path = line_dxf_path(obj_file);
    if (output_path == obj_file) {
        throw ObjError("'" + obj_file + "': izlazni DXF fajl bi zamenio ulazni fajl");
    }
    ObjWireframe wire = read_obj_vertices_and_lines(obj_file, stop);
    check_stop(stop);

    // Every line is checked (and the extents found, in line order) before the
    // file is opened; the lines are then formatted straight from the vertices,
    // each record's numbers replaced by the checked positions.
    auto& ends = wire.edges;
    DxfExtents extents;
    for (std::size_t k = 0; k < wire.edges.size(); ++k) {
        if ((k & 0xFFFF) == 0) check_stop(stop);
        const std::size_t i1 = checked_vertex_position(wire.edges[k][0], wire.vertices.size(), k, obj_file);
        const std::size_t i2 = checked_vertex_position(wire.edges[k][1], wire.vertices.size(), k, obj_file);
        try {
            check_dxf_line(wire.vertices[i1], wire.vertices[i2]);
        } catch (const DxfError& e) {
            throw DxfError("'" + obj_file + "': linija " + std::to_string(k + 1) + ": " + e.what());
        }
        widen_extents(extents, wire.vertices[i1]);
        widen_extents(extents, wire.vertices[i2]);
        ends[k] = {static_cast<std::int64_t>(i1), static_cast<std::int64_t>(i2)};
    }

    check_stop(stop);
    const DxfStreamPlan plan = make_stream_plan({}, ends.size(), extents);
    save_streamed_drawing(
        output_path, plan, ends.size(), LINES_PER_BLOCK,
        [&](std::string& out, std::size_t first, std::size_t last) {
            for (std::size_t k = first; k < last; ++k) {
                append_dxf_line(out, plan, k, wire.vertices[static_cast<std::size_t>(ends[k][0])],
                                wire.vertices[static_cast<std::size_t>(ends[k][1])]);
            }
        },
        stop, hold);
    report_line(hold, "✅ Sačuvan: " + output_path);
}

}  // namespace sarvel
