/*
 * Writes the text header of an ASCII PLY file, whose declarations tell a reader how to interpret
 * the body rows that the caller appends afterwards.
 */
#include "formats/ply.h"

#include "common/number_format.h"

namespace sarvel {

void append_ply_header(std::string& out, const std::vector<PlyElement>& elements) {
    out.append("ply\nformat ascii 1.0\n");
    for (const PlyElement& element : elements) {
        out.append("element ");
        out.append(element.name);
        out.push_back(' ');
        append_int(out, static_cast<std::int64_t>(element.count));
        out.push_back('\n');
        // Property order fixes the column order, so body rows must list their values in the same
        // sequence.
        for (const PlyProperty& property : element.properties) {
            out.append("property ");
            out.append(property.type);
            out.push_back(' ');
            out.append(property.name);
            out.push_back('\n');
        }
    }
    out.append("end_header\n");
}

}  // namespace sarvel
