#pragma once
// Flat panel templates: every triangle type laid flat at true size, one
// outline per type, in rows, with its type number and count inside.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/type_grouping.h"
#include "common/point3.h"
#include "formats/dxf.h"

namespace sarvel {

// One laid-out panel.
struct PanelPlacement {
    int type_number = 0;
    std::int64_t count = 0;
    std::array<Point3, 3> corners{};  // in the plane z = 0, counter-clockwise
    std::string label;                // "<type> (<count> kom)"
    Point3 label_insert{};            // lower left corner of the label
    double label_height = 0.0;
    double label_width = 0.0;  // estimated: label_height per character
};

// Takes the grouping; gives one placement per type in ascending type number.
// A type with side lengths a <= b <= c (its key's lengths, sorted) is laid with
// side c along x from its lower left corner and the third corner above it, so
// that its sides are a, b and c. Panels go left to right in rows, rows from
// the top down, with a gap of a tenth of the longest side between panels and
// rows, and a row is ended before it grows wider than the larger of the
// longest side and the square root of the panels' total box area. The label
// sits centred on the incircle and is sized to fit inside it. Throws
// std::invalid_argument for a type whose lengths are not finite and positive,
// or a type without a count.
std::vector<PanelPlacement> lay_out_panels(const TriangleGrouping& grouping);

// Takes the grouping; gives the panel drawing, declared in metres: per type,
// its layer "TIP_<t>", a closed outline and its label, both in the type's
// colour as in the labelled drawing.
DxfDrawing panels_drawing(const TriangleGrouping& grouping);

}  // namespace sarvel
