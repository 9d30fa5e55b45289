#pragma once
// The workshop of a dome: its fabrication pack, its parts set back for the
// connector system and its summary, built once per run; the workshop files,
// the structural check, the material plan, the book and the view all read
// this one object.

#include <array>
#include <cstddef>
#include <vector>

#include "analysis/type_grouping.h"
#include "fabrication/connector_system.h"
#include "fabrication/pack.h"
#include "fabrication/parts.h"
#include "fabrication/summary.h"
#include "surface/obj2stl.h"

namespace sarvel {

// What the workshop is built with.
struct WorkshopOptions {
    PartOptions parts;   // tolerances, panel handedness, strut width, the hubs
    double z_cut = 0.0;  // the cutting plane, for the summary's height
};

struct Workshop {
    WorkshopOptions options;
    FabricationPack pack;
    WorkshopParts parts;  // the struts' setbacks in parts.struts.setbacks
    FabricationSummary summary;
};

// Takes the surface (merged vertices, cleaned edges, outward triangles), the
// grouping of the same triangles into types and the options; gives the
// workshop. Writes nothing. Throws std::invalid_argument for an option out of
// range or a strut width that leaves no panel (as workshop_parts), and
// std::out_of_range when an edge or triangle names a vertex that does not
// exist. A strut part that is left nothing to cut is not refused here (the
// view shows any dome); the stages that cut call check_cut_lengths.
// O(struts·log + triangles) for the parts, on top of the pack's cost.
Workshop build_workshop(const SurfaceResult& surface, const TriangleGrouping& grouping, const WorkshopOptions& options);

// The fasteners and steel of a workshop, for the bill of materials.
struct Fasteners {
    std::size_t strut_ends = 0;      // two per strut
    std::size_t dowels = 0;          // fin-plate hubs: per strut end, through the timber
    double dowel_diameter = 0.0;     // mm
    double dowel_length = 0.0;       // mm, the strut's width
    std::size_t bolts = 0;           // printed hubs: one across each socket
    double bolt_diameter = 0.0;      // mm
    double bolt_length = 0.0;        // mm, across the socket and its two walls
    std::size_t fin_plates = 0;      // fin-plate hubs: one per strut end
    double steel_mass = 0.0;         // kg of fin plates, 7850 kg/m³
};

// Takes a workshop; gives its fasteners counted from its connector system
// (nothing for the given system, whose hub is the maker's own). O(slots).
Fasteners count_fasteners(const Workshop& workshop);

}  // namespace sarvel
