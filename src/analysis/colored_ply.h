#pragma once
// The surface as an ASCII PLY mesh whose faces carry the colour of their type.
//
// Vertex element: float x, y, z. Face element: a list (uchar count, int indices)
// "vertex_indices" of the three corners in corner order, then uchar red, green,
// blue. Corners are merged into one PLY vertex when their coordinates rounded to
// 8 decimal places in single precision are equal by value (-0.0 equals 0.0); a
// vertex keeps the rounded coordinates of the corner that created it, and
// vertices are numbered in order of first appearance. The type at position j of
// the ascending list of distinct type numbers takes colour j of generate_colors,
// so types 1..K take colours 0..K-1.

#include <string>
#include <vector>

#include "analysis/triangle_measures.h"
#include "common/output_hold.h"

namespace sarvel {

// Takes a coordinate; gives it rounded to 8 decimal places in single precision:
// float(x * 1e8), to the nearest whole number with ties to even, float(that / 1e8).
float round_vertex_coordinate(float x);

// Takes triangles and their type numbers (entry i for triangle i); gives the PLY
// text. Throws std::invalid_argument when the type numbers do not fit the triangles.
std::string colored_ply_text(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels);

// Writes colored_ply_text to output_path, creating or replacing the file in one
// piece (with a hold, kept there uncommitted). Throws std::invalid_argument or
// FileError.
void export_colored_ply(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels,
                        const std::string& output_path, OutputHold* hold = nullptr);

}  // namespace sarvel
