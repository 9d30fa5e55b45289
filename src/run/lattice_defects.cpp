/*
 * Reduces the surface's edges to one sorted list of distinct struts, then uses it twice: to look
 * up the sides of the triangles and to count the struts at each vertex. The triangle flags share
 * the list's indices, so the list must not change once they are made. The two counts then decide
 * whether there is a warning text.
 */
#include "run/lattice_defects.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace sarvel {

LatticeDefects lattice_defects(const SurfaceResult& surface) {
    std::vector<std::array<std::size_t, 2>> struts;
    struts.reserve(surface.edges.size());
    for (const MergedEdge& e : surface.edges) {
        // Smaller index first, so edges 7-3 and 3-7 both become {3, 7}; the sort then puts them
        // side by side, as unique drops only adjacent equals.
        if (e[0] != e[1]) struts.push_back({std::min(e[0], e[1]), std::max(e[0], e[1])});
    }
    std::sort(struts.begin(), struts.end());
    struts.erase(std::unique(struts.begin(), struts.end()), struts.end());
    std::vector<bool> in_triangle(struts.size(), false);
    for (const TriangleIndices& t : surface.triangles) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::array<std::size_t, 2> side{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])};
            const auto at = std::lower_bound(struts.begin(), struts.end(), side);
            // lower_bound may land on a later strut or the end, so a side that is no strut marks
            // nothing.
            if (at != struts.end() && *at == side) in_triangle[static_cast<std::size_t>(at - struts.begin())] = true;
        }
    }
    LatticeDefects defects;
    defects.loose_struts = static_cast<std::size_t>(std::count(in_triangle.begin(), in_triangle.end(), false));
    std::vector<std::size_t> degree(surface.merged.verts.size(), 0);
    for (const auto& [a, b] : struts) {
        if (a < degree.size()) ++degree[a];
        if (b < degree.size()) ++degree[b];
    }
    defects.two_strut_connectors = static_cast<std::size_t>(std::count(degree.begin(), degree.end(), std::size_t{2}));
    return defects;
}

std::string lattice_defects_line(const LatticeDefects& defects) {
    if (defects.loose_struts == 0 && defects.two_strut_connectors == 0) return {};
    return "⚠️ Upozorenje: rešetka nije cela kupola: štapova koji nisu ni u jednom panelu " +
           std::to_string(defects.loose_struts) + ", čvorova sa samo dva štapa " +
           std::to_string(defects.two_strut_connectors) + ".";
}

}  // namespace sarvel
