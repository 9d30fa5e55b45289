/*
 * Builds the lists of output paths that belong to an OBJ name and uses them to keep designs from
 * being mixed. Most names come from the path functions of the modules that own the outputs, so the
 * lists follow a change made there. check_other_designs compares a planned run with the designs
 * already in the folder and throws on a clash, while stale_output_files looks at what is left
 * after a run and only reports. Both read the file system and change nothing in it.
 */
#include "run/stale_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "analysis/gltf_model.h"
#include "analysis/statl.h"
#include "common/name_check.h"
#include "common/paths.h"
#include "fabrication/fabrication.h"
#include "lines/lines.h"
#include "plan/material_plan.h"
#include "structure/structure.h"
#include "tubes/tube_ply.h"

namespace sarvel {
namespace {

// The eight files of every run.
std::vector<std::string> base_output_paths(const std::string& obj_path) {
    const std::string stl = extension_stem(obj_path) + ".stl";
    // The type files take their names from the STL path, not from the OBJ path.
    const StatLPaths types = statl_paths(stl);
    return {obj_path,        tube_ply_path(obj_path), stl, types.csv_path, types.stl_labeled, types.ply_path,
            types.dxf_path,  line_dxf_path(obj_path)};
}

bool exists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

std::vector<std::string> run_output_paths(const RunParameters& p) {
    std::vector<std::string> paths = base_output_paths(p.filename);
    const FabricationPaths fab = fabrication_paths(p.filename);
    if (p.fabrication) {
        paths.insert(paths.end(), {fab.struts_csv, fab.nodes_csv, fab.panels_dxf, fab.summary_json, fab.parts_csv,
                                   fab.hubs_scad});
    }
    if (p.gltf) paths.push_back(gltf_model_path(p.filename));
    if (p.structure) {
        const StructurePaths st = structure_paths(p.filename);
        paths.insert(paths.end(), {st.csv, st.json, st.inp});
    }
    if (p.book) {
        const PlanPaths plan = plan_paths(p.filename);
        paths.insert(paths.end(), {plan.plan_json, plan.nest_dxf, plan.book_pdf});
    }
    return paths;
}

std::vector<std::string> every_output_path(const std::string& obj_path) {
    std::vector<std::string> paths = base_output_paths(obj_path);
    const std::vector<std::string> optional = optional_output_paths(obj_path);
    paths.insert(paths.end(), optional.begin(), optional.end());
    return paths;
}

void check_other_designs(const RunParameters& p) {
    // What each output adds to a design's name, from a name without dots.
    const std::string stem = "X";
    std::vector<std::string> endings;
    // Cutting the one-letter stem off each path leaves its ending, such as ".obj" from "X.obj".
    for (const std::string& path : every_output_path(stem + ".obj")) endings.push_back(path.substr(stem.size()));
    for (const std::string& path : run_output_paths(p)) {
        if (!exists(path)) continue;
        for (const std::string& ending : endings) {
            // A path no longer than the ending would leave no name before it, and a shorter one
            // would make the subtraction wrap around.
            if (path.size() <= ending.size() || path.compare(path.size() - ending.size(), ending.size(), ending) != 0) {
                continue;
            }
            // For dome_nest.obj, the existing dome_nest.dxf ends in "_nest.dxf", which gives
            // dome.obj as the other design; the ending ".dxf" gives dome_nest.obj, the run's own,
            // which is skipped.
            const std::string other = path.substr(0, path.size() - ending.size()) + ".obj";
            if (other == p.filename || !exists(other)) continue;
            // The endings were taken from a name without dots, so the candidate's own list decides
            // whether it really claims this path.
            const std::vector<std::string> theirs = every_output_path(other);
            if (std::find(theirs.begin(), theirs.end(), path) == theirs.end()) continue;
            throw FieldError(FORM_FIELDS[FILE_FIELD].label,
                             "fajl '" + printable_text(path) + "' pripada i dizajnu '" + printable_text(other) +
                                 "'; ovaj proračun bi ga zamenio, izaberi drugi naziv izlaznog fajla");
        }
    }
}

std::vector<std::string> optional_output_paths(const std::string& obj_path) {
    const FabricationPaths fab = fabrication_paths(obj_path);
    const StructurePaths structure = structure_paths(obj_path);
    const PlanPaths plan = plan_paths(obj_path);
    return {fab.struts_csv,    fab.nodes_csv,     fab.panels_dxf,    fab.summary_json,
            fab.parts_csv,     fab.hubs_scad,     fab.plates_dxf,    gltf_model_path(obj_path), structure.csv,
            structure.json,    structure.inp,     plan.plan_json,    plan.nest_dxf,
            plan.book_pdf};
}

std::vector<std::string> stale_output_files(const std::string& obj_path, const std::vector<std::string>& written) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_time_type obj_time = fs::last_write_time(obj_path, ec);
    if (ec) return {};
    std::vector<std::string> stale;
    for (const std::string& path : optional_output_paths(obj_path)) {
        // The written paths are absolute and compared as text, so this one is made absolute first.
        const std::string absolute = fs::absolute(path, ec).string();
        if (ec || std::find(written.begin(), written.end(), absolute) != written.end()) continue;
        const fs::file_time_type t = fs::last_write_time(path, ec);
        // A missing optional file sets ec and drops out here; one with exactly the OBJ's time is
        // not stale.
        if (!ec && t < obj_time) stale.push_back(absolute);
    }
    return stale;
}

std::string stale_file_line(const std::string& path) { return "⚠️ Stariji fajl iz ranijeg proračuna: " + path; }

}  // namespace sarvel
