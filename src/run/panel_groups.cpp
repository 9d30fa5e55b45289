/*
 * Recasts the workshop's panel and strut parts as labels with a table of parts. Both number the
 * parts from 1, which leaves 0 for a triangle or strut without one. A single entry point makes
 * sure the workshop exists before reading it and builds both; the panel-only call goes through it
 * and keeps just the panels.
 */
#include "run/panel_groups.h"

#include <stdexcept>

#include "fabrication/pack.h"
#include "fabrication/parts.h"
#include "fabrication/workshop.h"

namespace sarvel {

namespace {

// The panel parts as a grouping of the run's triangles.
TriangleGrouping panel_grouping(const RunResult& result, const std::vector<PanelPart>& parts) {
    const auto& triangles = result.surface.triangles;
    TriangleGrouping grouping;
    grouping.labels.assign(triangles.size(), 0);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const int part = static_cast<int>(k) + 1;
        const auto& members = parts[k].triangles;
        TypeKey key;
        // An empty part, or a first triangle beyond the analysis, keeps the default key but still
        // gets its group, so part p stays at groups[p - 1].
        if (!members.empty() && members.front() < result.analysis.triangles.size()) {
            key = type_key(result.analysis.triangles[members.front()]);
        }
        grouping.groups.push_back({key, part});
        TypeStats& stats = grouping.group_stats[part];
        for (std::size_t t : members) {
            if (t >= grouping.labels.size()) continue;
            grouping.labels[t] = part;
            stats.count += 1;
            // Labels are bounded by the surface's triangles and areas by the analysis's, so a
            // triangle only in the first is counted without adding area.
            if (t < result.analysis.triangles.size()) stats.area += triangle_area(result.analysis.triangles[t]);
        }
    }
    return grouping;
}

StrutPartLines strut_lines(const FabricationPack& pack, const StrutParts& struts) {
    StrutPartLines lines;
    for (std::size_t s = 0; s < pack.struts.size(); ++s) {
        lines.ends.push_back({pack.struts[s].ends[0], pack.struts[s].ends[1]});
        // part_of counts from 0: part 2 becomes label 3, whose row is parts[2].
        lines.labels.push_back(s < struts.part_of.size() ? static_cast<int>(struts.part_of[s]) + 1 : 0);
    }
    for (const StrutPart& part : struts.parts) lines.parts.push_back({part.name, part.length, part.struts.size()});
    return lines;
}

}  // namespace

WorkshopGroups workshop_groups(const RunResult& result) {
    if (!result.workshop) {
        throw std::invalid_argument(result.workshop_error.empty() ? std::string("delovi za izradu nisu izračunati")
                                                                  : result.workshop_error);
    }
    const Workshop& w = *result.workshop;
    return {panel_grouping(result, w.parts.panels), strut_lines(w.pack, w.parts.struts)};
}

TriangleGrouping panel_part_grouping(const RunResult& result) { return workshop_groups(result).panels; }

}  // namespace sarvel
