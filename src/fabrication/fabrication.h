#pragma once
// The fabrication stage: from the surface and its triangle types, the strut
// cut list, the connectors, the panel drawing for cutting, the summary, the
// workshop table of parts and the printable hubs, written next to the
// wireframe OBJ file.

#include <functional>
#include <string>

#include "analysis/statl.h"
#include "fabrication/pack.h"
#include "surface/obj2stl.h"

namespace sarvel {

// The output paths, each the extension stem of the OBJ path plus a suffix.
struct FabricationPaths {
    std::string struts_csv;    // stem + "_struts.csv"
    std::string nodes_csv;     // stem + "_nodes.csv"
    std::string panels_dxf;    // stem + "_panels.dxf"
    std::string summary_json;  // stem + "_fabrication.json"
    std::string parts_csv;     // stem + "_delovi.csv"
    std::string hubs_scad;     // stem + "_hubs.scad"
};

// Takes the OBJ path; gives the output paths.
FabricationPaths fabrication_paths(const std::string& obj_path);

// What the stage needs beside the surface and the analysis.
struct FabricationOptions {
    std::string obj_path;     // names the outputs
    double z_cut = 0.0;       // the cutting plane, for the height
    double length_tol = 0.001;  // strut kinds, metres
    double angle_tol = 0.5;     // connector kinds and strut parts, degrees
    bool one_sided = false;     // a panel and its mirror image are different parts
    double strut_width = 0.0;   // millimetres: panels are inset by half of it
    double hub_offset = 0.0;    // millimetres: the hub's share at each strut end
};

// Takes the surface (merged vertices, cleaned edges, outward triangles), the
// analysis of the same triangles in the same order (their types) and the
// options. Builds everything in memory first, then writes the strut table,
// the connector table, the panel drawing (panel parts, in millimetres) and
// the summary, logging "✅ Sačuvan: " + path after each, then the summary's
// lines, then writes the workshop table and the hubs file, logging each the
// same way. Throws std::invalid_argument before writing anything when a
// tolerance, the strut width or the hub offset is not finite and 0 or more,
// when the strut width leaves no panel or the offset no strut (see
// workshop_parts), or when the analysis does not fit the surface, and
// FileError when a file cannot be written. Gives the pack it built, for the
// stages after it.
FabricationPack fabrication_main_function(const SurfaceResult& surface, const AnalysisResult& analysis,
                               const FabricationOptions& options, const std::function<void(const std::string&)>& log);

}  // namespace sarvel
