#pragma once
// ASCII PLY 1.0 header writing; the body rows are appended by the caller with
// the number formatting of common/number_format.h.

#include <cstddef>
#include <string>
#include <vector>

namespace sarvel {

// One property line: "property " + type + " " + name, for instance
// {"float", "x"} or {"list uchar int", "vertex_indices"}.
struct PlyProperty {
    std::string type;
    std::string name;
};

// One element: "element " + name + " " + count, then its property lines.
struct PlyElement {
    std::string name;
    std::size_t count = 0;
    std::vector<PlyProperty> properties;
};

// Appends "ply", "format ascii 1.0", the elements with their properties and
// "end_header", each line ended by "\n".
void append_ply_header(std::string& out, const std::vector<PlyElement>& elements);

}  // namespace sarvel
