/*
 * Runs the analysis stage, from triangles to four files beside the STL. Triangles are grouped
 * once, and the same labels feed the three geometry files while the report uses the group data.
 * Labels match triangles by position, so the triangle order must not change after grouping. The
 * stop flag is checked between files.
 */
#include "analysis/statl.h"

#include <utility>
#include <vector>

#include "analysis/colored_ply.h"
#include "analysis/labeled_dxf.h"
#include "analysis/labeled_stl.h"
#include "analysis/type_grouping.h"
#include "analysis/type_report.h"
#include "common/paths.h"
#include "formats/stl.h"

namespace sarvel {

StatLPaths statl_paths(const std::string& stl_file) {
    const std::string stem = last_dot_stem(stl_file);
    return {stem + ".csv", stem + "_labeled.stl", stem + "_romb.ply", stem + "_labeled.dxf"};
}

AnalysisResult statL_main_function(const std::string& stl_file, const StopFlag* stop) {
    std::vector<Triangle> triangles;
    // Only the corners are kept; attribute words already in the STL play no part in the grouping.
    for (const StlFacet& facet : read_stl(stl_file)) triangles.push_back(facet.corners);
    return analyse_surface_triangles(std::move(triangles), stl_file, stop);
}

AnalysisResult analyse_surface_triangles(std::vector<Triangle> triangles, const std::string& stl_file,
                                         const StopFlag* stop, OutputHold* hold) {
    const StatLPaths paths = statl_paths(stl_file);
    TriangleGrouping grouping = group_triangles(triangles);
    check_stop(stop);

    save_csv(paths.csv_path, grouping.group_stats, grouping.groups, stop, hold);
    report_line(hold, "📄 CSV izveštaj sačuvan kao: " + paths.csv_path);
    check_stop(stop);

    export_labeled_stl(triangles, grouping.labels, paths.stl_labeled, hold);
    report_line(hold, "✅ STL sa oznakama sačuvan kao: " + paths.stl_labeled);
    check_stop(stop);

    export_colored_ply(triangles, grouping.labels, paths.ply_path, hold);
    report_line(hold, "🎨 PLY sa bojama sačuvan kao: " + paths.ply_path);
    check_stop(stop);

    export_dxf(triangles, grouping.labels, paths.dxf_path, stop, hold);
    report_line(hold, "📐 DXF sa tipovima sačuvan kao: " + paths.dxf_path);
    // The moves come last because every export above still reads the triangles and the grouping.
    return {std::move(triangles), std::move(grouping)};
}

}  // namespace sarvel
