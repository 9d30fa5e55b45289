#include "fabrication/panels.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/type_colors.h"

namespace sarvel {
namespace {

// A type's outline with its lower left corner at the origin.
struct Outline {
    std::array<Point3, 3> corners;
    double width = 0.0;
    double height = 0.0;
    std::array<double, 3> sides;  // ascending; sides[k] is opposite corners[k]
};

Outline flat_triangle(const TypeGroup& group) {
    std::array<double, 3> sides = {group.key.lengths[0], group.key.lengths[1], group.key.lengths[2]};
    for (double length : sides) {
        if (!std::isfinite(length) || !(length > 0.0)) {
            throw std::invalid_argument("tip " + std::to_string(group.type_number) +
                                        " nema konačne pozitivne dužine stranica, pa se ne može položiti");
        }
    }
    std::sort(sides.begin(), sides.end());  // keys hold them sorted already
    const double a = sides[0], b = sides[1], c = sides[2];
    // Corner (x, y) is at distance b from the origin and a from (c, 0); with c
    // the longest side, 0 <= x <= c.
    const double x = std::clamp(((c * c + b * b) - a * a) / (2.0 * c), 0.0, c);
    const double y = std::sqrt(std::max(0.0, b * b - x * x));
    return {{Point3{0.0, 0.0, 0.0}, Point3{c, 0.0, 0.0}, Point3{x, y, 0.0}}, c, y, sides};
}

}  // namespace

std::vector<PanelPlacement> lay_out_panels(const TriangleGrouping& grouping) {
    std::vector<const TypeGroup*> groups;
    for (const TypeGroup& g : grouping.groups) groups.push_back(&g);
    std::stable_sort(groups.begin(), groups.end(),
                     [](const TypeGroup* a, const TypeGroup* b) { return a->type_number < b->type_number; });

    std::vector<Outline> outlines;
    double longest = 0.0;
    for (const TypeGroup* g : groups) {
        outlines.push_back(flat_triangle(*g));
        longest = std::max(longest, outlines.back().width);
    }
    const double gap = 0.1 * longest;
    double box_area = 0.0;
    for (const Outline& o : outlines) box_area += (o.width + gap) * (o.height + gap);
    const double row_limit = std::max(longest, std::sqrt(box_area));

    // Rows: the first panel of each row and the row's height.
    std::vector<std::size_t> row_start;
    std::vector<double> row_height;
    double x = 0.0;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        if (row_start.empty() || (x > 0.0 && x + outlines[i].width > row_limit)) {
            row_start.push_back(i);
            row_height.push_back(0.0);
            x = 0.0;
        }
        row_height.back() = std::max(row_height.back(), outlines[i].height);
        x += outlines[i].width + gap;
    }

    std::vector<PanelPlacement> placements;
    placements.reserve(outlines.size());
    double top = 0.0;
    for (std::size_t r = 0; r < row_start.size(); ++r) {
        const std::size_t end = r + 1 < row_start.size() ? row_start[r + 1] : outlines.size();
        const double base = top - row_height[r];
        x = 0.0;
        for (std::size_t i = row_start[r]; i < end; ++i) {
            const TypeGroup& g = *groups[i];
            const auto stats = grouping.group_stats.find(g.type_number);
            if (stats == grouping.group_stats.end()) {
                throw std::invalid_argument("tip " + std::to_string(g.type_number) + " nema broj trouglova");
            }
            PanelPlacement p;
            p.type_number = g.type_number;
            p.count = stats->second.count;
            for (std::size_t k = 0; k < 3; ++k) {
                p.corners[k] = {outlines[i].corners[k].x + x, outlines[i].corners[k].y + base, 0.0};
            }
            // The label's box fits in 0.9 of the incircle: its half diagonal is
            // 0.9 r for a box of n characters, each as wide as the text is high.
            const double a = outlines[i].sides[0], b = outlines[i].sides[1], c = outlines[i].sides[2];
            const double perimeter = (a + b) + c;
            const double inradius = (c * outlines[i].height) / perimeter;  // 2 * area / perimeter
            // Weights: each corner by the length of the side opposite it.
            const Point3 incentre = (((a * p.corners[0]) + (b * p.corners[1])) + (c * p.corners[2])) / perimeter;
            p.label = std::to_string(g.type_number) + " (" + std::to_string(p.count) + " kom)";
            const double n = static_cast<double>(p.label.size());
            p.label_height = 1.8 * inradius / std::sqrt(n * n + 1.0);
            if (!(p.label_height > 0.0)) p.label_height = 1e-3 * c;  // a flat triangle has no room at all
            p.label_width = n * p.label_height;
            p.label_insert = {incentre.x - 0.5 * p.label_width, incentre.y - 0.5 * p.label_height, 0.0};
            placements.push_back(std::move(p));
            x += outlines[i].width + gap;
        }
        top = base - gap;
    }
    return placements;
}

DxfDrawing panels_drawing(const TriangleGrouping& grouping) {
    const std::vector<PanelPlacement> placements = lay_out_panels(grouping);
    int largest = 0;
    for (const PanelPlacement& p : placements) largest = std::max(largest, p.type_number);
    const std::vector<Rgb> colors = generate_colors(static_cast<std::size_t>(std::max(largest, 0)));

    DxfDrawing drawing = new_drawing();
    drawing.declare_metres = true;
    for (const PanelPlacement& p : placements) add_layer(drawing, type_layer_name(p.type_number));
    DxfModelSpace& msp = modelspace(drawing);
    for (const PanelPlacement& p : placements) {
        const std::string layer = type_layer_name(p.type_number);
        const std::uint32_t color = dxf_true_color(colors[static_cast<std::size_t>(std::max(p.type_number, 0))]);
        add_closed_polyline(msp, layer, color, {p.corners.begin(), p.corners.end()});
        add_text(msp, p.label, p.label_height, layer, p.label_insert, color);
    }
    return drawing;
}

}  // namespace sarvel
