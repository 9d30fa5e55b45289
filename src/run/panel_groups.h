#pragma once
// The workshop's panel parts as a grouping of a run's triangles, so the view
// can colour and list them like triangle types.

#include "analysis/type_grouping.h"
#include "run/processing_run.h"

namespace sarvel {

// Takes what a run computed; gives its triangles grouped into the panel parts
// the workshop makes of them at the run's length and angle tolerances and its
// one-sided choice (strut width and hub offset left at 0: they change no
// grouping): label p + 1 for the triangles of part p, each part's key the type
// key of its first triangle, its count and area the sums over its triangles.
// Throws std::invalid_argument as the parts do for a tolerance out of range.
TriangleGrouping panel_part_grouping(const RunResult& result);

}  // namespace sarvel
