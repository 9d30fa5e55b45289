/*
 * Runs the fabrication steps in order and keeps their results together, then counts fasteners from
 * that stored result. The pack comes first because parts and summary are both derived from it,
 * with the same tolerances.
 */
#include "fabrication/workshop.h"

namespace sarvel {

Workshop build_workshop(const SurfaceResult& surface, const TriangleGrouping& grouping, const WorkshopOptions& options) {
    const PartOptions& o = options.parts;
    // Checked before anything is built, so a bad option costs no work.
    check_part_options(o);
    Workshop w;
    w.options = options;
    w.pack = build_fabrication_pack(surface.merged.verts, surface.edges, surface.triangles, o.length_tol, o.angle_tol);
    w.parts = workshop_parts(surface.merged.verts, surface.triangles, w.pack, o);
    w.summary = summarize_fabrication(w.pack, grouping, options.z_cut, o.length_tol, o.angle_tol);
    return w;
}

Fasteners count_fasteners(const Workshop& workshop) {
    const ConnectorSystem& system = workshop.options.parts.system;
    Fasteners f;
    // Set for every system; the given system matches neither branch and leaves the rest at zero.
    f.strut_ends = 2 * workshop.pack.struts.size();
    if (system.kind == HubSystem::printed) {
        const PrintedHub& hub = system.printed;
        f.bolts = f.strut_ends;
        f.bolt_diameter = hub.bolt_diameter;
        f.bolt_length = hub.width + 2.0 * hub.wall;
    } else if (system.kind == HubSystem::fin_plate) {
        const FinPlateHub& hub = system.plate;
        f.dowels = f.strut_ends * hub.dowels;
        f.dowel_diameter = hub.dowel_diameter;
        f.dowel_length = hub.strut_b;
        f.fin_plates = f.strut_ends;
        const double height = fin_layout(hub).fin_height;
        for (const HubPart& part : workshop.parts.hubs) {
            for (const HubSlot& slot : part.slots) {
                // The slots describe one hub, hence the factor part.count below. A 100 x 80 x 6 mm
                // plate is 48000 mm³; 7850e-9 kg/mm³ makes that 0.377 kg.
                const double volume = fin_length(hub, slot.setback * 1000.0) * height * hub.fin_thickness;  // mm³
                f.steel_mass += static_cast<double>(part.count) * volume * 7850e-9;
            }
        }
    }
    return f;
}

}  // namespace sarvel
