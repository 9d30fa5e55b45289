/*
 * Lays the panel parts out on a flat sheet and draws them for cutting. Row offsets come first,
 * from the panels' bounding boxes; then each outline is scaled from metres to millimetres and
 * moved by its offset, and the labels are sized and placed from the moved corners. The drawing
 * step runs that layout and turns each placement into two closed polylines and four texts.
 */
#include "fabrication/panels.h"

#include <algorithm>
#include <cmath>

#include "analysis/type_colors.h"
#include "fabrication/fixed_decimals.h"

namespace sarvel {
namespace {

constexpr double kMillimetres = 1000.0;

// Where each outline's lower left corner goes: rows left to right, from the top down.
std::vector<Point3> row_offsets(const std::vector<PanelPart>& panels) {
    // Side 0 is a panel's longest and its third corner lies above it, so sides[0] by outline[2].y
    // is the whole bounding box.
    double longest = 0.0;
    for (const PanelPart& p : panels) longest = std::max(longest, p.sides[0] * kMillimetres);
    const double gap = 0.1 * longest;
    double box_area = 0.0;
    for (const PanelPart& p : panels) box_area += (p.sides[0] * kMillimetres + gap) * (p.outline[2].y * kMillimetres + gap);
    const double row_limit = std::max(longest, std::sqrt(box_area));

    std::vector<Point3> offsets(panels.size());
    std::size_t row_start = 0;
    double top = 0.0;
    while (row_start < panels.size()) {
        // The row: as many panels as fit, at least one.
        std::size_t end = row_start;
        double x = 0.0, height = 0.0;
        while (end < panels.size()) {
            const double width = panels[end].sides[0] * kMillimetres;
            // The x > 0.0 test lets the first panel in whatever its width; without it a row could
            // stay empty and the outer loop would never advance.
            if (x > 0.0 && x + width > row_limit) break;
            height = std::max(height, panels[end].outline[2].y * kMillimetres);
            x += width + gap;
            ++end;
        }
        // A second pass is needed because y depends on the row's full height: the panels of a row
        // share a bottom line at top - height.
        x = 0.0;
        for (std::size_t i = row_start; i < end; ++i) {
            offsets[i] = {x, top - height, 0.0};
            x += panels[i].sides[0] * kMillimetres + gap;
        }
        top -= height + gap;
        row_start = end;
    }
    return offsets;
}

// The corners must already be in place, since sizes and positions are taken from them.
void place_labels(const PanelPart& part, const WorkshopParts& parts, PanelPlacement& p) {
    const double a = norm(p.corners[2] - p.corners[1]);  // opposite corner 0
    const double b = norm(p.corners[0] - p.corners[2]);
    const double c = norm(p.corners[1] - p.corners[0]);
    const double perimeter = (a + b) + c;
    const double inradius = (c * (p.corners[2].y - p.corners[0].y)) / perimeter;  // 2 * area / perimeter
    const Point3 incentre = (((a * p.corners[0]) + (b * p.corners[1])) + (c * p.corners[2])) / perimeter;
    // The label's box fits in 0.9 of the incircle: its half diagonal is 0.9 r
    // for a box of n characters, each as wide as the text is high.
    p.label = part.name + " (" + std::to_string(part.triangles.size()) + " kom)";
    const double n = static_cast<double>(p.label.size());
    // Half the diagonal of the box is 0.5 * height * sqrt(n * n + 1), set here to 0.9 r. With r =
    // 200 and 11 characters the height is 360 / sqrt(122), about 32.6 mm.
    p.label_height = 1.8 * inradius / std::sqrt(n * n + 1.0);
    if (!(p.label_height > 0.0)) p.label_height = 1e-3 * c;  // a flat triangle has no room at all
    p.label_width = n * p.label_height;
    p.label_insert = {incentre.x - 0.5 * p.label_width, incentre.y - 0.5 * p.label_height, 0.0};
    p.edge_label_height = 0.6 * p.label_height;
    for (std::size_t k = 0; k < 3; ++k) {
        p.edge_labels[k] = parts.struts.parts[part.strut_part[k]].name + " " + fixed_text(part.bevel[k], 1) + "°";
        const Point3 middle = 0.5 * (p.corners[k] + p.corners[(k + 1) % 3]);
        // A factor of 0 would put the label on the side itself, 1 on the centre of the main label.
        const Point3 at = middle + 0.35 * (incentre - middle);
        const double width = static_cast<double>(p.edge_labels[k].size()) * p.edge_label_height;
        p.edge_label_inserts[k] = {at.x - 0.5 * width, at.y - 0.5 * p.edge_label_height, 0.0};
    }
}

}  // namespace

std::vector<PanelPlacement> lay_out_panels(const WorkshopParts& parts) {
    const std::vector<Point3> offsets = row_offsets(parts.panels);
    std::vector<PanelPlacement> placements(parts.panels.size());
    for (std::size_t i = 0; i < parts.panels.size(); ++i) {
        const PanelPart& part = parts.panels[i];
        PanelPlacement& p = placements[i];
        p.part = i;
        for (std::size_t k = 0; k < 3; ++k) {
            p.corners[k] = offsets[i] + kMillimetres * part.outline[k];
            p.inset[k] = offsets[i] + kMillimetres * part.inset[k];
        }
        place_labels(part, parts, p);
    }
    return placements;
}

DxfDrawing panels_drawing(const WorkshopParts& parts) {
    const std::vector<PanelPlacement> placements = lay_out_panels(parts);
    const std::vector<Rgb> colors = generate_colors(placements.size());
    DxfDrawing drawing = new_drawing();
    drawing.declare_millimetres = true;
    for (const char* layer : {"REZ", "OSE", "OZNAKE"}) add_layer(drawing, layer);
    DxfModelSpace& msp = modelspace(drawing);
    for (const PanelPlacement& p : placements) {
        // The index runs from 1 to the panel count, so generate_colors must give at least one
        // colour more than the count asked for; entry 0 is not used here.
        const std::uint32_t color = dxf_true_color(colors[p.part + 1]);
        add_closed_polyline(msp, "REZ", color, {p.inset.begin(), p.inset.end()});
        add_closed_polyline(msp, "OSE", color, {p.corners.begin(), p.corners.end()});
        add_text(msp, p.label, p.label_height, "OZNAKE", p.label_insert, color);
        for (std::size_t k = 0; k < 3; ++k) {
            add_text(msp, p.edge_labels[k], p.edge_label_height, "OZNAKE", p.edge_label_inserts[k], color);
        }
    }
    return drawing;
}

}  // namespace sarvel
