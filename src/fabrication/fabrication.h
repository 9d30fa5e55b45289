#pragma once
// The fabrication stage: from the surface and its triangle types, the strut
// cut list, the connectors, the flat panel templates and the summary, written
// next to the wireframe OBJ file.

#include <functional>
#include <string>

#include "analysis/statl.h"
#include "surface/obj2stl.h"

namespace sarvel {

// The output paths, each the extension stem of the OBJ path plus a suffix.
struct FabricationPaths {
    std::string struts_csv;    // stem + "_struts.csv"
    std::string nodes_csv;     // stem + "_nodes.csv"
    std::string panels_dxf;    // stem + "_panels.dxf"
    std::string summary_json;  // stem + "_fabrication.json"
};

// Takes the OBJ path; gives the output paths.
FabricationPaths fabrication_paths(const std::string& obj_path);

// What the stage needs beside the surface and the analysis.
struct FabricationOptions {
    std::string obj_path;     // names the outputs
    double z_cut = 0.0;       // the cutting plane, for the height
    double length_tol = 0.001;  // strut kinds, metres
    double angle_tol = 0.5;     // connector kinds, degrees
};

// Takes the surface (merged vertices, cleaned edges, outward triangles), the
// analysis of the same triangles in the same order (their types) and the
// options. Builds everything in memory first, then writes the strut table,
// the connector table, the panel drawing and the summary, logging
// "✅ Sačuvan: " + path after each, then the summary's lines. Throws
// std::invalid_argument before writing anything when a tolerance is not
// finite and 0 or more or the analysis does not fit the surface, and
// FileError when a file cannot be written.
void fabrication_main_function(const SurfaceResult& surface, const AnalysisResult& analysis,
                               const FabricationOptions& options, const std::function<void(const std::string&)>& log);

}  // namespace sarvel
