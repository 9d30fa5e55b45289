#pragma once
// The structural check stage: from the surface in memory, the fabrication
// pack's struts and connectors as a truss or frame under self-weight, snow
// and wind; its three files written next to the wireframe OBJ file.

#include <functional>
#include <string>
#include <vector>

#include "common/output_hold.h"
#include "common/stop.h"
#include "structure/structure_check.h"
#include "structure/structure_options.h"
#include "surface/obj2stl.h"

namespace sarvel {

// The output paths, each the extension stem of the OBJ path plus a suffix.
struct StructurePaths {
    std::string csv;   // stem + "_statika.csv"
    std::string json;  // stem + "_statika.json"
    std::string inp;   // stem + "_statika.inp"
};

// Takes the OBJ path; gives the output paths.
StructurePaths structure_paths(const std::string& obj_path);

// What the stage needs beside the surface.
struct StructureStageOptions {
    std::string obj_path;       // names the outputs
    StructureSettings settings;
    double length_tol = 0.001;  // strut kinds, metres (as the fabrication pack)
    double angle_tol = 0.5;     // connector kinds, degrees
};

// Takes the settings; gives the line that states the check's inputs: hubs,
// supports, section, material, loads, wind coefficients, service class.
std::string structure_input_line(const StructureSettings& settings);

// Takes the check; gives the stage's closing log lines: the inputs, largest
// utilisation (strut, combination), largest deflection with its limit, the
// smallest λ with its kind and combination, the hinged-hub λ, the moment
// amplification (when any λ is below 10), the largest hub moment (frames),
// the largest uplift, strut mass and the verdict. A utilisation above 1, a
// deflection above its limit, a λ below 1 or below the stability target and
// a hinged-hub λ below 1 are said as warnings.
std::vector<std::string> structure_log_lines(const StructureCheck& check, const StructureSettings& settings);

// Takes the surface (merged vertices, cleaned edges, outward triangles), the
// options and the fabrication pack of that surface at the options'
// tolerances when one was built already (null: built here). Builds the check
// in memory first, then writes the
// strut table, the summary and the CalculiX deck, logging "✅ Sačuvan: " +
// path after each, then the closing lines. Gives the check. Throws
// std::runtime_error naming a few free connectors when the supports do not
// hold the structure (nothing is written), std::invalid_argument for a
// tolerance out of range, RunStopped on a stop, and FileError when a file
// cannot be written. With a hold, the files wait there uncommitted.
StructureCheck structure_main_function(const SurfaceResult& surface, const StructureStageOptions& options,
                                       const std::function<void(const std::string&)>& log,
                                       const StopFlag* stop = nullptr, OutputHold* hold = nullptr,
                                       const FabricationPack* pack = nullptr);

}  // namespace sarvel
