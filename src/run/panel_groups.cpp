#include "run/panel_groups.h"

#include "fabrication/pack.h"
#include "fabrication/parts.h"

namespace sarvel {

TriangleGrouping panel_part_grouping(const RunResult& result) {
    const RunParameters& p = result.params;
    const auto& vertices = result.surface.merged.verts;
    const auto& triangles = result.surface.triangles;
    const FabricationPack pack =
        build_fabrication_pack(vertices, result.surface.edges, triangles, p.length_tol, p.angle_tol);
    const StrutParts struts = strut_parts(pack, p.angle_tol, 0.0);
    const std::vector<PanelPart> parts =
        panel_parts(vertices, triangles, pack, struts, {p.length_tol, p.angle_tol, p.one_sided, 0.0, 0.0});

    TriangleGrouping grouping;
    grouping.labels.assign(triangles.size(), 0);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const int part = static_cast<int>(k) + 1;
        const auto& members = parts[k].triangles;
        TypeKey key;
        if (!members.empty() && members.front() < result.analysis.triangles.size()) {
            key = type_key(result.analysis.triangles[members.front()]);
        }
        grouping.groups.push_back({key, part});
        TypeStats& stats = grouping.group_stats[part];
        for (std::size_t t : members) {
            if (t >= grouping.labels.size()) continue;
            grouping.labels[t] = part;
            stats.count += 1;
            if (t < result.analysis.triangles.size()) stats.area += triangle_area(result.analysis.triangles[t]);
        }
    }
    return grouping;
}

}  // namespace sarvel
