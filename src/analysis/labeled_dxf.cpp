#include "analysis/labeled_dxf.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "analysis/type_colors.h"
#include "analysis/type_grouping.h"

namespace sarvel {
namespace {

// Triangles per formatted block: some 4 MiB of text at about 500 bytes each.
constexpr std::size_t TRIANGLES_PER_BLOCK = 8192;

Point3 widened(const Point3f& p) { return {p.x, p.y, p.z}; }

// The corners A, B, C, C of a triangle's face.
std::array<Point3, 4> face_corners(const Triangle& tri) {
    return {widened(tri[0]), widened(tri[1]), widened(tri[2]), widened(tri[2])};
}

// Where a triangle's type number is written: the single-precision mean of its corners.
Point3 label_insert(const Triangle& tri) {
    const Point3f centre = {((tri[0].x + tri[1].x) + tri[2].x) / 3.0f, ((tri[0].y + tri[1].y) + tri[2].y) / 3.0f,
                            ((tri[0].z + tri[1].z) + tri[2].z) / 3.0f};
    return widened(centre);
}

constexpr double LABEL_HEIGHT = 0.1;

// What every triangle of a type shares: its layer, colour and label text.
struct TypeLook {
    std::string layer;
    std::uint32_t true_color = 0;
    std::string label;
};

// The look of each type number up to the largest (unused numbers included);
// checks the input as labeled_drawing documents.
std::vector<TypeLook> type_looks(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels) {
    if (triangles.empty()) {
        throw std::invalid_argument("nema nijednog trougla, pa nema ni tipova za DXF sa oznakama");
    }
    check_triangle_labels(triangles.size(), triangle_labels);
    const int largest = *std::max_element(triangle_labels.begin(), triangle_labels.end());
    const std::vector<Rgb> colors = colors_by_type_number(static_cast<std::size_t>(largest));
    std::vector<TypeLook> looks(static_cast<std::size_t>(largest) + 1);
    for (int t : distinct_types(triangle_labels)) {
        const auto k = static_cast<std::size_t>(t);
        looks[k] = {type_layer_name(t), dxf_true_color(colors[k]), std::to_string(t)};
    }
    return looks;
}

}  // namespace

DxfDrawing labeled_drawing(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels) {
    const std::vector<TypeLook> looks = type_looks(triangles, triangle_labels);
    DxfDrawing drawing = new_drawing();
    DxfModelSpace& msp = modelspace(drawing);
    for (int t : distinct_types(triangle_labels)) {
        const std::string& name = looks[static_cast<std::size_t>(t)].layer;
        if (!has_layer(drawing, name)) add_layer(drawing, name);
    }
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const TypeLook& look = looks[static_cast<std::size_t>(triangle_labels[i])];
        try {
            add_3dface(msp, look.layer, look.true_color, face_corners(triangles[i]));
        } catch (const std::exception&) {
            // A face that cannot be made is left out; its label still marks the triangle.
        }
        add_text(msp, look.label, LABEL_HEIGHT, look.layer, label_insert(triangles[i]));
    }
    return drawing;
}

void export_dxf(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels,
                const std::string& output_path, const StopFlag* stop, OutputHold* hold) {
    const std::vector<TypeLook> looks = type_looks(triangles, triangle_labels);
    std::vector<std::string> layers;
    for (int t : distinct_types(triangle_labels)) layers.push_back(looks[static_cast<std::size_t>(t)].layer);

    // Every entity is checked, and the extents found in entity order, before
    // the file is opened. Faces that cannot be made are noted (ascending), as
    // they shift the handles of the entities after them.
    std::vector<std::size_t> dropped;
    DxfExtents extents;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        if ((i & 0xFFFF) == 0) check_stop(stop);
        const TypeLook& look = looks[static_cast<std::size_t>(triangle_labels[i])];
        const std::array<Point3, 4> corners = face_corners(triangles[i]);
        try {
            check_dxf_3dface(look.layer, look.true_color, corners);
            for (const Point3& c : corners) widen_extents(extents, c);
        } catch (const std::exception&) {
            dropped.push_back(i);
        }
        const Point3 insert = label_insert(triangles[i]);
        check_dxf_text(look.label, LABEL_HEIGHT, look.layer, insert);
        widen_extents(extents, insert);
    }

    check_stop(stop);
    const DxfStreamPlan plan = make_stream_plan(std::move(layers), 2 * triangles.size() - dropped.size(), extents);
    save_streamed_drawing(
        output_path, plan, triangles.size(), TRIANGLES_PER_BLOCK,
        [&](std::string& out, std::size_t first, std::size_t last) {
            auto next_dropped = std::lower_bound(dropped.begin(), dropped.end(), first);
            std::size_t entity = 2 * first - static_cast<std::size_t>(next_dropped - dropped.begin());
            for (std::size_t i = first; i < last; ++i) {
                const TypeLook& look = looks[static_cast<std::size_t>(triangle_labels[i])];
                if (next_dropped != dropped.end() && *next_dropped == i) {
                    ++next_dropped;
                } else {
                    append_dxf_3dface(out, plan, entity++, look.layer, look.true_color, face_corners(triangles[i]));
                }
                append_dxf_text(out, plan, entity++, look.label, LABEL_HEIGHT, look.layer,
                                label_insert(triangles[i]));
            }
        },
        stop, hold);
}

}  // namespace sarvel
