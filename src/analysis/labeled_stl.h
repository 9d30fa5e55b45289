#pragma once
// The surface as a binary STL whose facet attribute words hold the type numbers.

#include <string>
#include <vector>

#include "analysis/triangle_measures.h"
#include "formats/stl.h"

namespace sarvel {

// Takes triangles and their type numbers (entry i for triangle i); gives the
// facets in the same order with corners in stored order and the attribute word
// set to the type number. A type number above 65535 does not fit the 16-bit
// word and is written as 0 ("no type recorded"; type numbers start at 1), so a
// very dense lattice still gets its file. Throws std::invalid_argument when the
// type numbers do not fit the triangles.
std::vector<StlFacet> labeled_facets(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels);

// Writes labeled_facets as a binary STL at output_path, creating or replacing it
// (with a hold, kept there uncommitted).
void export_labeled_stl(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels,
                        const std::string& output_path, OutputHold* hold = nullptr);

}  // namespace sarvel
