/*
 * Turns labelled triangles into PLY text held in one string. The first pass rounds corners and
 * merges equal ones, collecting vertices and index triples. Writing starts only after that,
 * because the header states both counts ahead of the data. Faces stay in triangle order
 * throughout, so the label at position i still belongs to face i when colours are looked up.
 */
#include "analysis/colored_ply.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "analysis/exact_key.h"
#include "analysis/type_colors.h"
#include "analysis/type_grouping.h"
#include "common/output_hold.h"
#include "common/number_format.h"
#include "formats/ply.h"

namespace sarvel {

float round_vertex_coordinate(float x) { return round_float_places(x, 1e8f); }

std::string colored_ply_text(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels) {
    check_triangle_labels(triangles.size(), triangle_labels);

    // Corners to PLY vertices, merged by their rounded coordinates.
    std::vector<Point3f> vertices;
    std::vector<std::array<std::int64_t, 3>> faces;
    faces.reserve(triangles.size());
    std::unordered_map<std::array<std::uint64_t, 3>, std::int64_t, exact_key::Hash> index;
    for (const Triangle& triangle : triangles) {
        std::array<std::int64_t, 3> face{};
        for (std::size_t k = 0; k < 3; ++k) {
            const Point3f key = {round_vertex_coordinate(triangle[k].x), round_vertex_coordinate(triangle[k].y),
                                 round_vertex_coordinate(triangle[k].z)};
            const auto pattern = exact_key::bits(std::array<float, 3>{key.x, key.y, key.z});
            // The number a new vertex would get, taken before any push_back. Two triangles sharing
            // an edge give four vertices, for example faces 0 1 2 and 2 1 3.
            const auto next = static_cast<std::int64_t>(vertices.size());
            if (!pattern) {  // a NaN coordinate matches no vertex
                face[k] = next;
                vertices.push_back(key);
                continue;
            }
            // An existing entry is left as it is, so it->second is the earlier vertex's number on
            // a repeat and next otherwise.
            const auto [it, inserted] = index.try_emplace(*pattern, next);
            if (inserted) vertices.push_back(key);
            face[k] = it->second;
        }
        faces.push_back(face);
    }

    // Colour of each distinct type by its position in ascending order.
    const std::vector<int> types = distinct_types(triangle_labels);
    const std::vector<Rgb> colors = colors_by_position(types.size());

    std::string out;
    append_ply_header(out, {{"vertex", vertices.size(), {{"float", "x"}, {"float", "y"}, {"float", "z"}}},
                            {"face",
                             faces.size(),
                             {{"list uchar int", "vertex_indices"},
                              {"uchar", "red"},
                              {"uchar", "green"},
                              {"uchar", "blue"}}}});
    for (const Point3f& v : vertices) {
        append_xyz(out, v);
        out.push_back('\n');
    }
    for (std::size_t i = 0; i < faces.size(); ++i) {
        // Each label occurs in types, so the search lands on it exactly: with types 2, 5, 9, label
        // 5 gives position 1.
        const auto position = std::lower_bound(types.begin(), types.end(), triangle_labels[i]) - types.begin();
        const Rgb& c = colors[static_cast<std::size_t>(position)];
        out.push_back('3');
        for (std::int64_t v : faces[i]) {
            out.push_back(' ');
            append_int(out, v);
        }
        for (std::uint8_t channel : {c.red, c.green, c.blue}) {
            out.push_back(' ');
            append_int(out, channel);
        }
        out.push_back('\n');
    }
    return out;
}

void export_colored_ply(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels,
                        const std::string& output_path, OutputHold* hold) {
    write_whole_output(output_path, colored_ply_text(triangles, triangle_labels), hold);
}

}  // namespace sarvel
