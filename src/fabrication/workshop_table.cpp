/*
 * Writes the workshop's parts as one CSV text of three tables, each with a title line, a header
 * line and its rows. A row begins with the part's name written bare; the small helpers then append
 * a comma followed by a value, so the order of calls is the order of columns. A change to a header
 * therefore needs the same change in the calls below it.
 */
#include "fabrication/workshop_table.h"

#include <cstdint>

#include "common/number_format.h"
#include "fabrication/fixed_decimals.h"

namespace sarvel {
namespace {

// A length in metres as millimetres to 0.1 mm.
void millimetres(std::string& out, double metres) {
    out.push_back(',');
    append_fixed(out, metres * 1000.0, 1);
}

// The value is already in degrees, so it is written unscaled, to 0.1°.
void degrees(std::string& out, double value) {
    out.push_back(',');
    append_fixed(out, value, 1);
}

void count(std::string& out, std::size_t value) {
    out.push_back(',');
    append_int(out, static_cast<std::int64_t>(value));
}

// Written without quotes or escaping, so the value must hold no comma, quote or line end.
void text(std::string& out, const std::string& value) {
    out.push_back(',');
    out += value;
}

void strut_section(std::string& out, const FabricationPack& pack, const StrutParts& struts) {
    out +=
        "Štapovi\n"
        "Deo,Vrsta,Broj,Dužina između centara čvorova (mm),Odstupanje kraja 1 (mm),Odstupanje kraja 2 (mm),"
        "Dužina sečenja (mm),Savijanje na kraju 1 (°),Savijanje na kraju 2 (°),Uvrtanje od (°),Uvrtanje do (°)\n";
    for (const StrutPart& part : struts.parts) {
        out += part.name;
        // The part's kind is an index into the pack's strut kinds, so the parts must come from
        // this same pack.
        text(out, pack.strut_kinds[part.kind].name);
        count(out, part.struts.size());
        millimetres(out, part.length);
        millimetres(out, part.setback[0]);
        millimetres(out, part.setback[1]);
        millimetres(out, part.cut_length);
        degrees(out, part.bend[0]);
        degrees(out, part.bend[1]);
        // The range is given in place of one roll, since the struts of a part may differ in it: a
        // part with mirrored struts may read -12.0 to 12.0.
        degrees(out, part.roll_min);
        degrees(out, part.roll_max);
        out.push_back('\n');
    }
}

void panel_section(std::string& out, const WorkshopParts& parts) {
    out +=
        "Ploče\n"
        "Deo,Broj,Stranica 1 (mm),Stranica 2 (mm),Stranica 3 (mm),Kosina ivice 1 (°),Kosina ivice 2 (°),"
        "Kosina ivice 3 (°),Štap uz ivicu 1,Štap uz ivicu 2,Štap uz ivicu 3,Uvučena stranica 1 (mm),"
        "Uvučena stranica 2 (mm),Uvučena stranica 3 (mm)\n";
    for (const PanelPart& part : parts.panels) {
        out += part.name;
        count(out, part.triangles.size());
        for (double side : part.sides) millimetres(out, side);
        for (double bevel : part.bevel) degrees(out, bevel);
        for (std::size_t s : part.strut_part) text(out, parts.struts.parts[s].name);
        // The inset is stored as corners only, so its sides are measured here. The remainder
        // closes the triangle: side 2 runs from corner 2 back to corner 0, in step with the
        // outline's sides.
        for (std::size_t k = 0; k < 3; ++k) millimetres(out, norm(part.inset[(k + 1) % 3] - part.inset[k]));
        out.push_back('\n');
    }
}

void hub_section(std::string& out, const WorkshopParts& parts, const ConnectorSystem& system) {
    out +=
        "Čvorovi\n"
        "Deo,Valencija,Broj,Otvor,Ugao do sledećeg otvora (°),Štap,Kraj štapa,Savijanje (°),Odstupanje (mm),"
        "Sistem,Dužina lima (mm),Trnovi od kraja štapa (mm)\n";
    // Depends on the hub alone, so it is worked out once; the rows use it only for fin plates.
    const FinLayout layout = fin_layout(system.plate);
    for (const HubPart& hub : parts.hubs) {
        // One row per slot, with the hub's name, valence and count repeated. A hub with 5 slots
        // made 10 times fills 5 rows that each say 10, so the count must not be summed over rows.
        for (std::size_t i = 0; i < hub.slots.size(); ++i) {
            const HubSlot& slot = hub.slots[i];
            out += hub.name;
            count(out, hub.valence);
            count(out, hub.count);
            count(out, i + 1);
            degrees(out, slot.angle_to_next);
            text(out, parts.struts.parts[slot.strut_part].name);
            count(out, slot.strut_end);
            degrees(out, slot.bend);
            millimetres(out, slot.setback);
            text(out, hub_system_word(system));
            // Opens the plate length column. Both branches add one more comma, so rows of other
            // systems end in two empty cells and keep the header's 12 columns.
            out.push_back(',');
            if (system.kind == HubSystem::fin_plate) {
                append_fixed(out, fin_length(system.plate, slot.setback * 1000.0), 1);
                out.push_back(',');
                // All dowel distances share one cell, parted by spaces, as in "40.0 80.0", so
                // their number does not change the columns.
                for (std::size_t d = 0; d < layout.dowels.size(); ++d) {
                    if (d > 0) out.push_back(' ');
                    append_fixed(out, layout.dowels[d], 1);
                }
            } else {
                out.push_back(',');
            }
            out.push_back('\n');
        }
    }
}

}  // namespace

std::string workshop_csv_text(const Workshop& workshop) {
    const WorkshopParts& parts = workshop.parts;
    std::string out;
    strut_section(out, workshop.pack, parts.struts);
    // Each section ends its last row with a line end, so this one leaves a blank line between
    // tables.
    out.push_back('\n');
    panel_section(out, parts);
    out.push_back('\n');
    // The system is the one the parts were set back for, which keeps plate lengths in step with
    // the setbacks in the same row.
    hub_section(out, parts, workshop.options.parts.system);
    return out;
}

}  // namespace sarvel
