#pragma once
// The analysis stage: reads the surface STL, groups its triangles into types and
// writes the type report, a labelled STL, the coloured PLY and the labelled DXF
// next to it, printing a console line after each file.

#include <string>
#include <vector>

#include "analysis/type_grouping.h"
#include "common/output_hold.h"
#include "common/stop.h"

namespace sarvel {

// What the analysis computed: the triangles read from the STL, in facet order,
// and their grouping into types.
struct AnalysisResult {
    std::vector<Triangle> triangles;
    TriangleGrouping grouping;
};

// The output paths, each the last-dot stem of the STL path plus a suffix.
struct StatLPaths {
    std::string csv_path;     // stem + ".csv"
    std::string stl_labeled;  // stem + "_labeled.stl"
    std::string ply_path;     // stem + "_romb.ply"
    std::string dxf_path;     // stem + "_labeled.dxf"
};

// Takes the STL path; gives the output paths.
StatLPaths statl_paths(const std::string& stl_file);

// Takes the path of the STL file. Reads its facets in file order, groups them,
// then writes and announces in turn:
//   the type report       "📄 CSV izveštaj sačuvan kao: " + csv_path
//   the labelled STL      "✅ STL sa oznakama sačuvan kao: " + stl_labeled
//   the coloured PLY      "🎨 PLY sa bojama sačuvan kao: " + ply_path
//   the labelled DXF      "📐 DXF sa tipovima sačuvan kao: " + dxf_path
// Each file is built in memory and written once; a line is printed only after
// its file is written. The first failure ends the stage with an exception
// (FileError, StlError, std::invalid_argument): a missing or broken STL writes
// nothing, and an STL without facets writes the report, the labelled STL and the
// PLY, then fails before the DXF. Gives the triangles and their grouping. A set
// stop flag ends it with RunStopped before the next file.
AnalysisResult statL_main_function(const std::string& stl_file, const StopFlag* stop = nullptr);

// The same stage for triangles already in memory, exactly the facets of the
// STL file at stl_file in facet order (as the surface stage wrote them):
// groups them, then writes and announces the four files as
// statL_main_function does, with the lines and files going through hold.
AnalysisResult analyse_surface_triangles(std::vector<Triangle> triangles, const std::string& stl_file,
                                         const StopFlag* stop = nullptr, OutputHold* hold = nullptr);

}  // namespace sarvel
