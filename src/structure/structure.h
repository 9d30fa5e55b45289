#pragma once
// The structural check stage: from the surface in memory, the fabrication
// pack's struts and connectors as a truss or frame under self-weight, snow
// and wind; its three files written next to the wireframe OBJ file.

#include <functional>
#include <string>
#include <vector>

#include "common/output_hold.h"
#include "common/stop.h"
#include "structure/stability_options.h"
#include "structure/structure_check.h"
#include "structure/structure_options.h"
#include "surface/obj2stl.h"

namespace sarvel {

// The output paths, each the extension stem of the OBJ path plus a suffix.
struct StructurePaths {
    std::string csv;   // stem + "_statika.csv"
    std::string json;  // stem + "_statika.json"
    std::string inp;   // stem + "_statika.inp"
    std::string stability_inp;  // stem + "_stabilnost.inp" (the nonlinear stability check)
};

// Takes the OBJ path; gives the output paths.
StructurePaths structure_paths(const std::string& obj_path);

// What the stage needs beside the surface.
struct StructureStageOptions {
    std::string obj_path;       // names the outputs
    StructureSettings settings;
    double length_tol = 0.001;  // strut kinds, metres (as the fabrication pack)
    double angle_tol = 0.5;     // connector kinds, degrees
    StabilityRequest stability; // the nonlinear stability check, off unless enabled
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

// Takes the check, its settings and the pack it was built on; gives the lines
// on the hubs when a connector system set them: the system and its joints,
// a warning when the joints are rigid (no listed system makes a rigid joint),
// and the largest utilisation of a strut end's fasteners (check_joints),
// named by strut and the two connectors with their kinds, as a warning above
// 1. None without a system.
std::vector<std::string> joint_log_lines(const StructureCheck& check, const StructureSettings& settings,
                                         const FabricationPack& pack);

// Takes the surface (merged vertices, cleaned edges, outward triangles), the
// options and the fabrication pack of that surface at the options'
// tolerances when one was built already (null: built here). Builds the check
// in memory first (with the nonlinear stability check when it is enabled),
// then writes the strut table, the summary (with its object "stabilnost")
// and the CalculiX deck (and the stability deck), logging "✅ Sačuvan: " +
// path after each, then the closing lines (and the stability line). Gives
// the check. Throws
// std::runtime_error naming a few free connectors when the supports do not
// hold the structure (nothing is written), std::invalid_argument for a
// tolerance out of range, RunStopped on a stop, and FileError when a file
// cannot be written. With a hold, the files wait there uncommitted.
StructureCheck structure_main_function(const SurfaceResult& surface, const StructureStageOptions& options,
                                       const std::function<void(const std::string&)>& log,
                                       const StopFlag* stop = nullptr, OutputHold* hold = nullptr,
                                       const FabricationPack* pack = nullptr);

}  // namespace sarvel
