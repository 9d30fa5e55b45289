#pragma once
// The dome wireframe above the cutting plane and its OBJ file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/obj_reader.h"
#include "common/stop.h"
#include "dome/spirals.h"

namespace sarvel {

// Global index -> surviving index (-1 for a point below the cut).
using ValidPoints = std::vector<std::int64_t>;
// Line records as pairs of 1-based vertex numbers, in file order.
using WireLines = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Appends the along-spiral lines of one family (side 'R' or 'L'): consecutive
// surviving intersection points of each spiral, in spiral and point order.
void connect_intersections(char side, const SpiralFamily& spirals, const IndexMap& index_map,
                           const ValidPoints& valid_points, WireLines& lines);

// Appends the ring lines of both families (right first): for every level and
// spiral s, the line to spiral (s + 1) mod n when both points survive.
void connect_horizontal_lines(const SpiralFamily& spirals_right, const SpiralFamily& spirals_left,
                              const IndexMap& index_map, const ValidPoints& valid_points, WireLines& lines);

// The wireframe above the cut in memory: the surviving points in ascending
// global index, and the lines of the along-spiral and ring passes as 0-based
// vertex positions, in record order; exactly what reading its OBJ file back
// gives. Throws std::invalid_argument when index_map is empty.
ObjWireframe wireframe_cut(const SpiralFamily& spirals_right, const SpiralFamily& spirals_left,
                           const IndexMap& index_map, double z_cut = 0.0);

// The OBJ text of a wireframe: its vertex records, then one line record per
// edge (1-based vertex numbers), every number in the shortest decimal form.
std::string wireframe_obj_text(const ObjWireframe& wireframe);

// Writes the OBJ text of a wireframe at filename, creating or replacing it,
// formatted in blocks. The stop flag is checked between blocks; a stop or a
// failure leaves the file as it was.
void save_wireframe_obj(const std::string& filename, const ObjWireframe& wireframe, const StopFlag* stop = nullptr);

// The wireframe OBJ text: vertex records of the surviving points in ascending
// global index, then the line records of the along-spiral and ring passes.
// Throws std::invalid_argument when index_map is empty.
std::string wireframe_obj_text(const SpiralFamily& spirals_right, const SpiralFamily& spirals_left,
                               const IndexMap& index_map, double z_cut = 0.0);

// Writes the wireframe OBJ file at filename (save_wireframe_obj of
// wireframe_cut). When the index map is empty it throws before the file is opened.
void generate_wireframe_from_intersections_cut(const std::string& filename, const SpiralFamily& spirals_right,
                                               const SpiralFamily& spirals_left, const IndexMap& index_map,
                                               double z_cut = 0.0, const StopFlag* stop = nullptr);

}  // namespace sarvel
