#pragma once
// The fin-plate hubs as a drawing for the steel workshop: per hub part the
// core seen along its axis with the direction of every fin, and every fin
// plate of that hub at true size with its dowel holes, in millimetres.

#include "fabrication/connector_system.h"
#include "fabrication/parts.h"
#include "formats/dxf.h"

namespace sarvel {

// Takes the parts (set back for the fin-plate hub) and the hub; gives the
// drawing, declared in millimetres ($INSUNITS 4). Hub part k stands in row k
// from the top: at the left its core (a circle of the core's radius, layer
// "JEZGRO") with one line per fin along the slot's direction across the axis
// and its slot number, strut part and angle to the next slot; to the right one
// plate per slot (layer "LIM": the closed outline fin length × fin height, the
// weld edge at the left; layer "RUPE": each dowel hole as a closed 24-gon
// drawn around its circle), labelled on layer "OZNAKE" with the hub, slot,
// strut part and end, the plate's size, its pitch to the core (the strut's
// bend) and how many to make. O(slots).
DxfDrawing plates_drawing(const WorkshopParts& parts, const FinPlateHub& hub);

}  // namespace sarvel
