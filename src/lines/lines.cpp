#include "lines/lines.h"

#include "common/console.h"
#include "common/paths.h"
#include "formats/dxf.h"

namespace sarvel {

ObjWireframe read_obj_vertices_and_lines(const std::string& filename) {
    return read_obj_file(filename, VertexFields::at_least_three, LineRecords::first_segment);
}

void obj2dxf_main_function(const std::string& obj_file, const StopFlag* stop) {
    const std::string output_path = last_dot_stem(obj_file) + ".dxf";
    if (output_path == obj_file) {
        throw ObjError("'" + obj_file + "': izlazni DXF fajl bi zamenio ulazni fajl");
    }
    const ObjWireframe wire = read_obj_vertices_and_lines(obj_file);
    check_stop(stop);

    DxfDrawing drawing = new_drawing();
    DxfModelSpace& msp = modelspace(drawing);
    for (std::size_t k = 0; k < wire.edges.size(); ++k) {
        const std::size_t i1 = checked_vertex_position(wire.edges[k][0], wire.vertices.size(), k, obj_file);
        const std::size_t i2 = checked_vertex_position(wire.edges[k][1], wire.vertices.size(), k, obj_file);
        try {
            add_line(msp, wire.vertices[i1], wire.vertices[i2]);
        } catch (const DxfError& e) {
            throw DxfError("'" + obj_file + "': linija " + std::to_string(k + 1) + ": " + e.what());
        }
    }

    check_stop(stop);
    save_drawing(drawing, output_path);
    console_line("✅ Sačuvan: " + output_path);
}

}  // namespace sarvel
