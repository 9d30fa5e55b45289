#pragma once
// The view's texts (Serbian, Latin script): the one-line summary of a dome and
// the status line of a picked triangle.

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/triangle_measures.h"
#include "surface/vertex_merging.h"

namespace sarvel::view {

// What the summary line tells.
struct DomeSummary {
    std::size_t points = 0;     // merged vertices
    std::size_t edges = 0;      // distinct cleaned edges (an edge listed twice counts once)
    std::size_t triangles = 0;  // surface triangles
    std::size_t types = 0;      // triangle types
    double height = 0.0;        // highest vertex above the cutting plane (0 without vertices)
};

// Takes the merged vertices, the cleaned edges, the triangle and type counts
// and the cutting plane's height; gives the summary.
DomeSummary summarize(const std::vector<Point3>& vertices, const std::vector<MergedEdge>& edges, std::size_t triangles,
                      std::size_t types, double z_cut);

// Takes a summary; gives "Tačaka: P · ivica: E · trouglova: T · tipova: K ·
// visina iznad ravni preseka: H m", H with three decimals.
std::string summary_line(const DomeSummary& summary);

// Takes a triangle's list position, its type and its corners; gives
// "Trougao N (tip K) · stranice: l1 m, l2 m, l3 m · uglovi: a1°, a2°, a3°" with N
// counted from 1 (the facet number in the STL), lengths and angles ascending,
// rounded to 4 places and written as in the type report.
std::string triangle_status(std::size_t index, int type, const Triangle& triangle);

}  // namespace sarvel::view
