#pragma once
// The hubs as an OpenSCAD file: one module per connector kind that builds a
// printable socket hub, and a switch that builds one kind or lays all of them
// side by side.

#include <string>

#include "fabrication/parts.h"

namespace sarvel {

// Takes the parts (set back for this hub) and the printed hub; gives the
// OpenSCAD text. At its top stand the parameters (the part to build, strut
// section, socket wall and depth, bolt hole, the smallest core and the label),
// each with a comment; then the shared modules; then per hub part a comment
// naming the strut part and end in each slot and the distance of each
// socket's floor from the centre (the strut end's setback), and
// a module hub_<name>() that calls hub() with the kind's name, the unit
// direction of every slot in the hub's frame (HubSlot::direction, z the axis)
// in slot order, and per slot the smallest angle to another; last, one line
// per kind that builds it alone when part is its name, or at its place in a
// grid of all kinds when part is "sve". Reals are written with 9 decimals at
// most, never in exponent notation.
std::string hubs_scad_text(const WorkshopParts& parts, const PrintedHub& hub);

}  // namespace sarvel
