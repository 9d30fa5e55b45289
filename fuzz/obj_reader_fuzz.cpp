// The OBJ reader in each of its four policy pairs: any text either reads or
// fails with ObjError, never anything else, and every edge position it gives
// is checked against the vertex count without overflow.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/obj_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto vertex_fields : {sarvel::VertexFields::exactly_three, sarvel::VertexFields::at_least_three}) {
        for (const auto line_records : {sarvel::LineRecords::first_segment, sarvel::LineRecords::whole_polyline}) {
            try {
                const sarvel::ObjWireframe w = sarvel::parse_obj_text(text, "fuzz.obj", vertex_fields, line_records);
                for (std::size_t k = 0; k < w.edges.size(); ++k) {
                    for (const std::int64_t position : w.edges[k]) {
                        try {
                            sarvel::checked_vertex_position(position, w.vertices.size(), k, "fuzz.obj");
                        } catch (const sarvel::ObjError&) {
                        }
                    }
                }
            } catch (const sarvel::ObjError&) {
            }
        }
    }
    return 0;
}
