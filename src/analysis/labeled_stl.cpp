/*
 * Pairs each triangle with its type number as the facet's attribute word and hands the facets to
 * the STL writer.
 */
#include "analysis/labeled_stl.h"

#include <cstdint>
#include <limits>

#include "analysis/type_grouping.h"

namespace sarvel {

std::vector<StlFacet> labeled_facets(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels) {
    check_triangle_labels(triangles.size(), triangle_labels);
    std::vector<StlFacet> facets;
    facets.reserve(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const int label = triangle_labels[i];
        // The range test comes before the cast because narrowing wraps: type 65537 would become 1
        // and pass for a real type, whereas 65535 still fits.
        const std::uint16_t word =
            label <= std::numeric_limits<std::uint16_t>::max() ? static_cast<std::uint16_t>(label) : 0;
        facets.push_back({triangles[i], word});
    }
    return facets;
}

void export_labeled_stl(const std::vector<Triangle>& triangles, const std::vector<int>& triangle_labels,
                        const std::string& output_path, OutputHold* hold) {
    write_stl(output_path, labeled_facets(triangles, triangle_labels), hold);
}

}  // namespace sarvel
