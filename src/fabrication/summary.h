#pragma once
// The fabrication summary: the totals a maker needs before the first cut, as
// JSON and as a few log lines.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "analysis/type_grouping.h"
#include "fabrication/pack.h"

namespace sarvel {

// Reals that cannot be given (no struts, no triangles) are not a number.
struct FabricationSummary {
    double height = 0.0;                // highest connector above the cutting plane
    double x_min = 0.0, x_max = 0.0;    // footprint: extents of the connectors
    double y_min = 0.0, y_max = 0.0;
    double surface_area = 0.0;          // the types' area totals added in type order
    double total_strut_length = 0.0;    // strut lengths added in strut order
    double shortest_strut = 0.0, longest_strut = 0.0;
    double length_ratio = 0.0;          // longest / shortest
    std::size_t struts = 0, connectors = 0, panels = 0;
    std::size_t strut_kinds = 0, connector_kinds = 0, panel_types = 0;
    double smallest_triangle_angle = 0.0;  // smallest angle of the type keys, degrees
    std::map<std::size_t, std::size_t> connectors_by_valence;  // valence -> count
    double length_tol = 0.0, angle_tol = 0.0;
};

// Takes the pack, the triangle grouping, the cutting plane's height and the
// two tolerances the pack was built with; gives the summary.
FabricationSummary summarize_fabrication(const FabricationPack& pack, const TriangleGrouping& grouping, double z_cut,
                                         double length_tol, double angle_tol);

// Takes the summary; gives it as a JSON object, two-space indented, ending in
// a line end; a real that is not a number is written as null.
std::string summary_json_text(const FabricationSummary& summary);

// Takes the summary; gives its log lines (Serbian), metres and degrees
// rounded to 3 decimal places for reading.
std::vector<std::string> summary_log_lines(const FabricationSummary& summary);

}  // namespace sarvel
