/*
 * Draws the hubs on a grid of rows running down the sheet. A first pass over the slots finds the
 * longest fin, which sets one column pitch for the whole drawing; a second pass draws a core in
 * each row and then its plates. Slot setbacks arrive in metres and are multiplied by 1000 here,
 * while the hub's own sizes are used as millimetres as they stand. The parts and the hub must
 * belong together, since fin lengths and hole positions combine the two.
 */
#include "fabrication/plates_dxf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/type_colors.h"
#include "fabrication/fixed_decimals.h"

namespace sarvel {
namespace {

// A circle as a closed polygon drawn around it, so a dowel of that diameter passes.
std::vector<Point3> hole(const Point3& centre, double diameter) {
    constexpr int sides = 24;
    // Corners at r / cos(180° / 24) put the middle of each side on the circle: a 12 mm dowel gives
    // corners at 6 / cos 7.5° = 6.05 mm. Corners at 6 mm would let the sides cut into the dowel's
    // circle.
    const double r = diameter / 2.0 / std::cos(std::numbers::pi / sides);
    std::vector<Point3> out;
    for (int i = 0; i < sides; ++i) {
        const double a = 2.0 * std::numbers::pi * i / sides;
        out.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a), 0.0});
    }
    return out;
}

// The core of one hub seen along its axis, centred at origin, with its fins.
void draw_core(DxfModelSpace& msp, const HubPart& part, const WorkshopParts& parts, const FinPlateHub& hub,
               const Point3& origin, std::uint32_t color) {
    std::vector<Point3> circle;
    for (int i = 0; i < 48; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 48;
        circle.push_back({origin.x + hub.core_radius * std::cos(a), origin.y + hub.core_radius * std::sin(a), 0.0});
    }
    add_closed_polyline(msp, "JEZGRO", color, circle);
    const double arm = 2.5 * hub.core_radius;
    for (std::size_t i = 0; i < part.slots.size(); ++i) {
        const HubSlot& slot = part.slots[i];
        // The direction's z runs along the hub's axis, so dropping it and rescaling gives a unit
        // vector in the drawing. A direction along the axis has no such projection; it falls back
        // to +x instead of dividing by almost nothing.
        const double across = std::hypot(slot.direction.x, slot.direction.y);
        const Point3 u = across > 1e-12 ? Point3{slot.direction.x / across, slot.direction.y / across, 0.0}
                                        : Point3{1.0, 0.0, 0.0};
        add_line(msp, origin + hub.core_radius * u, origin + arm * u);
        add_text(msp,
                 std::to_string(i + 1) + " " + parts.struts.parts[slot.strut_part].name + " " +
                     fixed_text(slot.angle_to_next, 1) + "°",
                 0.12 * hub.core_radius, "OZNAKE", origin + (arm + 0.2 * hub.core_radius) * u, color);
    }
    add_text(msp, part.name + " · " + std::to_string(part.count) + " kom.", 0.3 * hub.core_radius, "OZNAKE",
             origin + Point3{-arm, arm + 0.4 * hub.core_radius, 0.0}, color);
}

}  // namespace

DxfDrawing plates_drawing(const WorkshopParts& parts, const FinPlateHub& hub) {
    const FinLayout layout = fin_layout(hub);
    const std::vector<Rgb> colors = generate_colors(parts.hubs.size());
    DxfDrawing drawing = new_drawing();
    drawing.declare_millimetres = true;
    for (const char* layer : {"JEZGRO", "LIM", "RUPE", "OZNAKE"}) add_layer(drawing, layer);
    DxfModelSpace& msp = modelspace(drawing);
    // Starts at 0, so parts without slots still give a column pitch, of 40 mm.
    double longest = 0.0;
    for (const HubPart& part : parts.hubs) {
        for (const HubSlot& slot : part.slots) longest = std::max(longest, fin_length(hub, slot.setback * 1000.0));
    }
    // The box reaches 3.5 radii each way from the core's centre; the fin lines end at 2.5, their
    // labels start at 2.7 and the title stands at 2.9.
    const double core_box = 7.0 * hub.core_radius;
    // The taller of core and plate decides the pitch. With a core radius of 50 and fins 100 high
    // it is max(350, 260) = 350. The second term leaves at least a fin height plus 40 mm above
    // each plate for its label.
    const double row = std::max(core_box, 2.0 * layout.fin_height + 60.0);
    const double column = longest + 40.0;
    const double text = std::max(4.0, 0.08 * layout.fin_height);
    for (std::size_t k = 0; k < parts.hubs.size(); ++k) {
        const HubPart& part = parts.hubs[k];
        // Entry 0 of the colours is passed over, so the list must hold one entry more than there
        // are hub parts.
        const std::uint32_t color = dxf_true_color(colors[k + 1]);
        const double top = -static_cast<double>(k) * row;
        draw_core(msp, part, parts, hub, {core_box / 2.0, top - row / 2.0, 0.0}, color);
        for (std::size_t i = 0; i < part.slots.size(); ++i) {
            const HubSlot& slot = part.slots[i];
            const double length = fin_length(hub, slot.setback * 1000.0);
            const double x0 = core_box + static_cast<double>(i) * column;
            const double y0 = top - row + 20.0;
            const double h = layout.fin_height;
            add_closed_polyline(msp, "LIM", color,
                                {{x0, y0, 0.0}, {x0 + length, y0, 0.0}, {x0 + length, y0 + h, 0.0}, {x0, y0 + h, 0.0}});
            // Dowels measured from the strut's end face, which stands setback - core from the weld edge.
            const double face = slot.setback * 1000.0 - hub.core_radius;
            // The holes sit in one line at half the plate's height. With a setback of 0.15 m and a
            // core radius of 50 the face is 100 mm from the weld edge, so a dowel at 40 is centred
            // at x0 + 140.
            for (double d : layout.dowels) {
                add_closed_polyline(msp, "RUPE", color, hole({x0 + face + d, y0 + h / 2.0, 0.0}, hub.dowel_diameter));
            }
            // The plate is drawn once and its label carries the hub part's count, because each hub
            // of the part needs one such plate in this slot.
            add_text(msp,
                     part.name + "/" + std::to_string(i + 1) + " " + parts.struts.parts[slot.strut_part].name +
                         " kraj " + std::to_string(slot.strut_end) + " · " + fixed_text(length, 1) + " x " +
                         fixed_text(h, 1) + " x " + fixed_text(hub.fin_thickness, 1) + " mm · nagib " +
                         fixed_text(slot.bend, 1) + "° · " + std::to_string(part.count) + " kom.",
                     text, "OZNAKE", {x0, y0 + h + 0.5 * text, 0.0}, color);
        }
    }
    return drawing;
}

}  // namespace sarvel
