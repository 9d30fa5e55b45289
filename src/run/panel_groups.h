#pragma once
// The workshop's panel parts as a grouping of a run's triangles, so the view
// can colour and list them like triangle types, and its strut parts as the
// struts' lines with a part each.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "analysis/type_grouping.h"
#include "run/processing_run.h"

namespace sarvel {

// Takes what a run computed; gives its triangles grouped into the panel parts
// of the run's workshop: label p + 1 for the triangles of part p, each part's
// key the type key of its first triangle, its count and area the sums over
// its triangles. Builds nothing: throws std::invalid_argument with the
// reason (workshop_error) when the run has no workshop. O(triangles).
TriangleGrouping panel_part_grouping(const RunResult& result);

// A strut part as the view's legend lists it.
struct StrutPartRow {
    std::string name;     // S1, S2, ...
    double length = 0.0;  // centre to centre, metres
    std::size_t count = 0;
};

// The struts of a run with their parts.
struct StrutPartLines {
    std::vector<std::array<std::size_t, 2>> ends;  // each strut's two merged vertices
    std::vector<int> labels;                       // each strut's part, counted from 1
    std::vector<StrutPartRow> parts;               // in part order: label p is parts[p - 1]
};

// Both groupings at once, from one fabrication pack.
struct WorkshopGroups {
    TriangleGrouping panels;
    StrutPartLines struts;
};

// Takes what a run computed; gives its panel parts as panel_part_grouping
// does and its struts grouped into the workshop's strut parts. Throws as
// panel_part_grouping does. O(triangles + struts).
WorkshopGroups workshop_groups(const RunResult& result);

}  // namespace sarvel
