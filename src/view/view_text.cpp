/*
 * Gathers a dome's counts and height, then formats them, and formats the measures of one picked
 * triangle. Counting is kept apart from wording: the summary is filled first and its line reads
 * nothing else. The triangle's line measures the corners itself.
 */
#include "view/view_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "common/number_format.h"

namespace sarvel::view {

DomeSummary summarize(const std::vector<Point3>& vertices, const std::vector<MergedEdge>& edges, std::size_t triangles,
                      std::size_t types, double z_cut) {
    DomeSummary s;
    s.points = vertices.size();
    s.edges = distinct_edges(edges).size();
    s.triangles = triangles;
    s.types = types;
    if (!vertices.empty()) {
        // Starting from a real vertex and not from 0 keeps the height right when the whole dome
        // lies below z = 0.
        double top = vertices.front().z;
        for (const Point3& v : vertices) top = std::max(top, v.z);
        s.height = top - z_cut;
    }
    return s;
}

std::string summary_line(const DomeSummary& summary) {
    std::array<char, 64> height{};
    const auto written =
        std::to_chars(height.data(), height.data() + height.size(), summary.height, std::chars_format::fixed, 3);
    // Fixed notation of a huge height can need more than the 64 characters; the conversion then
    // reports an error and a question mark stands in for the number.
    const std::string h = written.ec == std::errc() ? std::string(height.data(), written.ptr) : std::string("?");
    return "Tačaka: " + std::to_string(summary.points) + " · ivica: " + std::to_string(summary.edges) +
           " · trouglova: " + std::to_string(summary.triangles) + " · tipova: " + std::to_string(summary.types) +
           " · visina iznad ravni preseka: " + h + " m";
}

std::string triangle_status(std::size_t index, int type, const Triangle& triangle) {
    std::string out = "Trougao " + std::to_string(index + 1) + " (tip " + std::to_string(type) + ") · stranice: ";
    const std::array<float, 3> lengths = normalize_tuple(side_lengths(triangle));
    for (std::size_t k = 0; k < 3; ++k) {
        if (k > 0) out += ", ";
        append_float(out, lengths[k]);
        out += " m";
    }
    out += " · uglovi: ";
    // Angles are ordered on their own, apart from the sides, so their places don't follow the
    // corner order of the triangle.
    const std::array<double, 3> corner_angles = normalize_tuple(angles(triangle));
    for (std::size_t k = 0; k < 3; ++k) {
        if (k > 0) out += ", ";
        append_double(out, corner_angles[k]);
        out += "°";
    }
    return out;
}

}  // namespace sarvel::view
