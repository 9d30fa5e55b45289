#pragma once
// The labelled drawing: every triangle as a 3DFACE on the layer of its type, in
// the type's true colour, followed by a TEXT with the type number at the
// triangle's centre.

#include <string>
#include <vector>

#include "analysis/triangle_measures.h"
#include "common/stop.h"
#include "formats/dxf.h"

namespace sarvel {

// Takes triangles and their type numbers (entry i for triangle i); gives the
// drawing. Layers "TIP_<t>" are added per distinct type in ascending order.
// With K the largest type number, type t takes colour t of generate_colors(K)
// as the true colour red * 65536 + green * 256 + blue. Per triangle, in order:
// a 3DFACE with corners A, B, C, C (a face that cannot be made is left out and
// the triangle still gets its TEXT), then a TEXT of the type number, height 0.1,
// at the single-precision mean ((A + B) + C) / 3 of the corners.
// Throws std::invalid_argument when there are no triangles or the type numbers
// do not fit the triangles.
DxfDrawing labeled_drawing(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels);

// Saves labeled_drawing at output_path, creating or replacing the file, with
// the entities formatted in blocks straight from the triangles. With no
// triangles, or a label position that is not finite, it throws before anything
// is written, leaving any file there intact; so does a set stop flag, which is
// also checked between blocks. With a hold, the finished file is kept there
// uncommitted.
void export_dxf(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels,
                const std::string& output_path, const StopFlag* stop = nullptr, OutputHold* hold = nullptr);

}  // namespace sarvel
