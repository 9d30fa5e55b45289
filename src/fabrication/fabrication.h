#pragma once
// The fabrication stage: from the surface and its triangle types, the strut
// cut list, the connectors, the panel drawing for cutting, the summary, the
// workshop table of parts and the printable hubs, written next to the
// wireframe OBJ file.

#include <functional>
#include <string>
#include <vector>

#include "analysis/statl.h"
#include "fabrication/pack.h"
#include "fabrication/workshop.h"
#include "surface/obj2stl.h"

namespace sarvel {

// The output paths, each the extension stem of the OBJ path plus a suffix.
struct FabricationPaths {
    std::string struts_csv;    // stem + "_struts.csv"
    std::string nodes_csv;     // stem + "_nodes.csv"
    std::string panels_dxf;    // stem + "_panels.dxf"
    std::string summary_json;  // stem + "_fabrication.json"
    std::string parts_csv;     // stem + "_delovi.csv"
    std::string hubs_scad;     // stem + "_hubs.scad", printed hubs
    std::string plates_dxf;    // stem + "_limovi.dxf", fin-plate hubs
};

// Takes the OBJ path; gives the output paths.
FabricationPaths fabrication_paths(const std::string& obj_path);

// What the stage needs beside the surface and the analysis.
struct FabricationOptions {
    std::string obj_path;      // names the outputs
    WorkshopOptions workshop;  // the parts' options and the cutting plane
};

// Takes the paths and a connector system; gives the paths the stage writes
// for it, in order: the strut table, the connector table, the panel drawing,
// the summary, the workshop table, then the hubs file (printed hubs) or the
// fin plates drawing (fin-plate hubs), or neither (the given setback).
std::vector<std::string> fabrication_files(const FabricationPaths& paths, const ConnectorSystem& system);

// Takes a workshop, the OBJ path and a log; checks that every strut part is
// left something to cut (check_cut_lengths), builds every text in memory,
// then writes the strut table, the connector table, the panel drawing (panel
// parts, in millimetres) and the summary, logging "✅ Sačuvan: " + path after
// each, then the summary's lines, then the workshop table and the drawing of
// the hubs of its connector system, logging each the same way. Throws
// std::invalid_argument before writing anything when a part is left nothing
// to cut, and FileError when a file cannot be written.
void write_fabrication_files(const Workshop& workshop, const std::string& obj_path,
                             const std::function<void(const std::string&)>& log);

// Takes the surface (merged vertices, cleaned edges, outward triangles), the
// analysis of the same triangles in the same order (their types) and the
// options. Builds the workshop (build_workshop) and writes its files
// (write_fabrication_files). Throws std::invalid_argument before writing
// anything when a tolerance, the strut width or the given setback is not
// finite and 0 or more, when the strut width leaves no panel or the hubs no
// strut, or when the analysis does not fit the surface, and FileError when a
// file cannot be written. Gives the workshop it built.
Workshop fabrication_main_function(const SurfaceResult& surface, const AnalysisResult& analysis,
                                   const FabricationOptions& options,
                                   const std::function<void(const std::string&)>& log);

}  // namespace sarvel
