#include "analysis/labeled_dxf.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "analysis/type_colors.h"
#include "analysis/type_grouping.h"

namespace sarvel {
namespace {

Point3 widened(const Point3f& p) { return {p.x, p.y, p.z}; }

}  // namespace

DxfDrawing labeled_drawing(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels) {
    if (triangles.empty()) {
        throw std::invalid_argument("nema nijednog trougla, pa nema ni tipova za DXF sa oznakama");
    }
    check_triangle_labels(triangles.size(), triangle_labels);

    DxfDrawing drawing = new_drawing();
    DxfModelSpace& msp = modelspace(drawing);

    const int largest = *std::max_element(triangle_labels.begin(), triangle_labels.end());
    const std::vector<Rgb> colors = generate_colors(static_cast<std::size_t>(largest));

    for (int t : distinct_types(triangle_labels)) {
        const std::string name = type_layer_name(t);
        if (!has_layer(drawing, name)) add_layer(drawing, name);
    }

    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const Triangle& tri = triangles[i];
        const int t = triangle_labels[i];
        const std::string layer = type_layer_name(t);
        const std::uint32_t true_color = dxf_true_color(colors[static_cast<std::size_t>(t)]);
        try {
            add_3dface(msp, layer, true_color, {widened(tri[0]), widened(tri[1]), widened(tri[2]), widened(tri[2])});
        } catch (const std::exception&) {
            // A face that cannot be made is left out; its label still marks the triangle.
        }
        const Point3f centre = {((tri[0].x + tri[1].x) + tri[2].x) / 3.0f, ((tri[0].y + tri[1].y) + tri[2].y) / 3.0f,
                                ((tri[0].z + tri[1].z) + tri[2].z) / 3.0f};
        add_text(msp, std::to_string(t), 0.1, layer, widened(centre));
    }
    return drawing;
}

void export_dxf(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels,
                const std::string& output_path) {
    save_drawing(labeled_drawing(triangles, triangle_labels), output_path);
}

}  // namespace sarvel
