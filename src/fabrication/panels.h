#pragma once
// The panel drawing for cutting: every panel part laid flat at true size in
// millimetres, its cut outline (inset for the struts) and its node-centre
// outline, labelled with its part and count, every edge with the strut part
// along it and its bevel.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/point3.h"
#include "fabrication/parts.h"
#include "formats/dxf.h"

namespace sarvel {

// One laid-out panel part; coordinates in millimetres in the plane z = 0.
struct PanelPlacement {
    std::size_t part = 0;              // in the panel parts
    std::array<Point3, 3> corners{};   // node-centre outline, counter-clockwise, the outer face up
    std::array<Point3, 3> inset{};     // the cut outline
    std::string label;                 // "<part> (<count> kom)"
    Point3 label_insert{};             // lower left corner of the label
    double label_height = 0.0;
    double label_width = 0.0;          // estimated: label_height per character
    std::array<std::string, 3> edge_labels;  // per side: "<strut part> <bevel>°", the bevel to 0.1°
    std::array<Point3, 3> edge_label_inserts{};
    double edge_label_height = 0.0;
};

// Takes the parts; gives one placement per panel part in part order. A part
// lies as its outline does (PanelPart::outline, side 0 the longest, along x),
// moved into place. Panels go left to right in rows, rows from the top down,
// with a gap of a tenth of the longest side between panels and rows, and a
// row is ended before it grows wider than the larger of the longest side and
// the square root of the panels' total box area. The label sits centred on
// the incircle and is sized to fit inside it; each edge label sits between
// its side's midpoint and the incentre.
std::vector<PanelPlacement> lay_out_panels(const WorkshopParts& parts);

// Takes the parts; gives the panel drawing, declared in millimetres
// ($INSUNITS 4): the cut outlines on layer "REZ", the node-centre outlines
// on layer "OSE", both closed and in the part's colour, and the labels on
// layer "OZNAKE".
DxfDrawing panels_drawing(const WorkshopParts& parts);

}  // namespace sarvel
