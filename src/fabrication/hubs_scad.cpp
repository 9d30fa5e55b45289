/*
 * Builds OpenSCAD source as plain text: parameters first, then the shared modules, then one module
 * per hub part, and last the lines that place them. The socket geometry itself is worked out by
 * OpenSCAD when the text is opened, so the parameters can still be changed there. The shared
 * modules read the parameters by name, so a name changed in one must be changed in the other. Hub
 * lengths are written as they are held, while slot setbacks are turned from metres into
 * millimetres.
 */
#include "fabrication/hubs_scad.h"

#include <algorithm>
#include <cmath>

#include "common/number_format.h"
#include "fabrication/fixed_decimals.h"

namespace sarvel {
namespace {

// The shared modules. A socket is built along +z and turned onto its
// direction d by rotate([0, acos(d.z), atan2(d.y, d.x)]), which keeps one pair
// of a square socket's walls parallel to the plane through the strut and the
// hub's axis. Sockets are round by default: a square strut would have to
// twist by its roll between its two hubs.
constexpr const char* kSharedModules = R"(// Ugao otvora d prema osi čvora i njegov azimut.
module along(d) {
    rotate([0, acos(d[2]), atan2(d[1], d[0])]) children();
}

// Najmanji poluprečnik jezgra pri kome se dva otvora pod uglom a ne seku.
function hub_core_radius(a) = max(core_radius, (strut_width * 0.7072 + wall) / tan(min(a, 179) / 2));

// Valjak čiji je mnogougao opisan oko kruga prečnika d: štap ili zavrtanj
// prečnika d prolazi kroz njega.
module round_prism(d, h, sides, center = false) {
    cylinder(d = d / cos(180 / sides), h = h, center = center, $fn = sides);
}

// Presek otvora: krug prečnika w ili kvadrat stranice w.
module section(w, length, sides) {
    if (round_socket) round_prism(w, length, sides);
    else translate([-w / 2, -w / 2, 0]) cube([w, w, length]);
}

module socket_body(r) {
    section(strut_width + 2 * wall, r + socket_depth, body_sides);
}

module socket_hole(r) {
    translate([0, 0, r]) section(strut_width, socket_depth + 1, hole_sides);
    translate([0, 0, r + socket_depth / 2]) rotate([0, 90, 0])
        round_prism(bolt_diameter, strut_width + 4 * wall, bolt_sides, center = true);
}

// Čvor: jezgro duž ose (z), jedan otvor po štapu u njegovom stvarnom pravcu,
// ime vrste ispupčeno na vrhu. nearest[i]: najmanji ugao otvora i prema
// ostalima; otvor počinje toliko daleko od ose da se susedni ne seku.
module hub(name, directions, nearest) {
    h = strut_width + 2 * wall;
    difference() {
        union() {
            cylinder(r = core_radius, h = h, center = true);
            for (i = [0 : len(directions) - 1]) along(directions[i]) socket_body(hub_core_radius(nearest[i]));
            translate([0, 0, h / 2 - 0.01]) linear_extrude(label_height + 0.01)
                text(name, size = core_radius * label_scale, halign = "center", valign = "center");
        }
        for (i = [0 : len(directions) - 1]) along(directions[i]) socket_hole(hub_core_radius(nearest[i]));
    }
}
)";

// Nine decimals keep a component of a unit direction within 5e-10 of its value, in a notation
// without exponents.
void real(std::string& out, double value) { append_fixed(out, value, 9); }

double smallest_angle(const HubPart& hub) {
    // A hub without slots keeps 180, the widest angle, which asks for almost no extra core:
    // hub_core_radius caps it at 179, and a 40 mm strut with a 4 mm wall then needs only about 0.3
    // mm, so core_radius decides.
    double smallest = 180.0;
    for (const HubSlot& slot : hub.slots) smallest = std::min(smallest, slot.nearest);
    return smallest;
}

void parameters(std::string& out, const PrintedHub& hub) {
    // The comment follows "//" on the same line as the value, so it must hold no line break, or
    // its rest would be read as OpenSCAD code.
    const auto line = [&](const std::string& name, double value, const std::string& comment) {
        out += name + " = " + format_double(value) + ";  // " + comment + "\n";
    };
    out += "// Čvorovi kupole za štampu: jedan modul po vrsti čvora.\n";
    out += "// Mere su u milimetrima, uglovi u stepenima.\n\n";
    out += "part = \"sve\";  // \"sve\": sve vrste jedna do druge; ili ime vrste, npr. \"C1\"\n";
    out += std::string("round_socket = ") + (hub.round ? "true" : "false") +
           ";  // true: okrugao štap; false: kvadratni, zidovi uz ravan štapa i ose čvora\n";
    line("strut_width", hub.width, "prečnik okruglog ili stranica kvadratnog preseka štapa");
    line("wall", hub.wall, "debljina zida otvora");
    line("socket_depth", hub.socket_depth, "dubina otvora");
    line("bolt_diameter", hub.bolt_diameter, "prečnik rupe za zavrtanj, popreko kroz otvor");
    line("core_radius", hub.core_radius, "najmanje rastojanje dna otvora od centra čvora");
    line("label_height", 1.0, "visina ispupčenog imena");
    line("label_scale", 0.4, "veličina slova prema poluprečniku jezgra");
    // The whole layout is joined into one solid by CGAL, whose time grows
    // with the facets of every kind: there the polygons have fewer sides
    // (still drawn about the strut and the bolt, so every socket fits).
    out += "// Postava svih vrsta (part = \"sve\") se spaja u jedno telo: tada mnogouglovi\n";
    out += "// imaju manje stranica, da proračun traje minutima a ne satima; otvori i\n";
    out += "// dalje primaju štap i zavrtanj. Jedna vrsta (npr. part = \"C1\") ima pune vrednosti.\n";
    // OpenSCAD evaluates this, not the C++ code, so choosing another part in the file changes the
    // side counts without writing the file again.
    out += "fine = part != \"sve\";\n";
    // round_prism divides the diameter by cos(180 / sides), so the flats, not the corners, touch
    // the strut's circle. For a 40 mm strut, 12 sides put the corners at 41.4 mm across and 24
    // sides at 40.3 mm.
    out += "hole_sides = fine ? 24 : 12;  // stranice mnogougla otvora za štap\n";
    out += "body_sides = fine ? 12 : 8;  // stranice spoljnog omotača otvora\n";
    out += "bolt_sides = fine ? 8 : 6;  // stranice rupe za zavrtanj\n";
    out += "$fn = fine ? 24 : 12;\n\n";
}

// The slot comment, the directions and the nearest angles are written by separate loops over the
// same slots. Their order must stay the same, because hub() pairs directions[i] with nearest[i]
// and the workshop reads the slot numbers from the comment.
void hub_module(std::string& out, const HubPart& hub, const WorkshopParts& parts) {
    out += "// " + hub.name + ": valencija " + std::to_string(hub.valence) + ", " + std::to_string(hub.count) +
           " kom; otvori od 1:";
    for (std::size_t i = 0; i < hub.slots.size(); ++i) {
        out.push_back(' ');
        out += std::to_string(i + 1);
        out.push_back(' ');
        // strut_part indexes the strut parts without a bounds check, so the hub must come from the
        // same WorkshopParts. Slots are numbered from 1, whereas strut_end is written as stored.
        out += parts.struts.parts[hub.slots[i].strut_part].name;
        out.push_back('/');
        out += std::to_string(hub.slots[i].strut_end);
    }
    out += "\n// dno otvora (odstupanje kraja štapa) od centra, mm:";
    for (const HubSlot& slot : hub.slots) {
        out.push_back(' ');
        // A setback of 0.0853 m is written as 85.3.
        append_fixed(out, slot.setback * 1000.0, 1);
    }
    // The name becomes part of an OpenSCAD identifier as well as a quoted label, so it may hold
    // only letters, digits and underscores.
    out += "\nmodule hub_" + hub.name + "() {\n    hub(\"" + hub.name + "\", [";
    for (std::size_t i = 0; i < hub.slots.size(); ++i) {
        const Point3& d = hub.slots[i].direction;
        out += i == 0 ? "\n        [" : ",\n        [";
        real(out, d.x);
        out += ", ";
        real(out, d.y);
        out += ", ";
        real(out, d.z);
        out += "]";
    }
    out += "], [";
    for (std::size_t i = 0; i < hub.slots.size(); ++i) {
        if (i > 0) out += ", ";
        // hub_core_radius turns this angle into the distance where the socket starts. With a 40 mm
        // strut, a 4 mm wall and 60 degrees it gives (28.288 + 4) / tan(30), about 55.9 mm, unless
        // core_radius is larger.
        real(out, hub.slots[i].nearest);
    }
    out += "]);\n}\n\n";
}

// One line per kind: alone when part names it, in a grid of all kinds when part is "sve".
void layout(std::string& out, const std::vector<HubPart>& hubs) {
    // A near-square grid: five hubs give ceil(2.24) = 3 columns, so the hub with k = 4 stands in
    // column 1 of row 1, both counted from 0.
    const std::size_t columns = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(
                                                             std::sqrt(static_cast<double>(hubs.size())))));
    // The smallest angle of the whole set gives the largest core, so one spacing is enough for
    // every hub in the grid.
    double smallest = 180.0;
    for (const HubPart& hub : hubs) smallest = std::min(smallest, smallest_angle(hub));
    // Twice the reach of the largest hub, with strut_width as room for the breadth of its sockets,
    // plus 10 mm between neighbours.
    out += "spacing = 2 * (hub_core_radius(";
    real(out, smallest);
    out += ") + socket_depth + strut_width) + 10;  // razmak čvorova u mreži\n";
    for (std::size_t k = 0; k < hubs.size(); ++k) {
        // A part that is neither "sve" nor a hub's name matches none of these lines, and OpenSCAD
        // then builds nothing.
        out += "if (part == \"sve\" || part == \"" + hubs[k].name + "\") translate(part == \"sve\" ? [" +
               std::to_string(k % columns) + " * spacing, " + std::to_string(k / columns) +
               " * spacing, 0] : [0, 0, 0]) hub_" + hubs[k].name + "();\n";
    }
}

}  // namespace

std::string hubs_scad_text(const WorkshopParts& parts, const PrintedHub& hub) {
    std::string out;
    parameters(out, hub);
    out += kSharedModules;
    out += "\n";
    for (const HubPart& part : parts.hubs) hub_module(out, part, parts);
    layout(out, parts.hubs);
    return out;
}

}  // namespace sarvel
