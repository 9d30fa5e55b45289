#include "run/stale_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "analysis/gltf_model.h"
#include "fabrication/fabrication.h"
#include "plan/material_plan.h"
#include "structure/structure.h"

namespace sarvel {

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
        const std::string absolute = fs::absolute(path, ec).string();
        if (ec || std::find(written.begin(), written.end(), absolute) != written.end()) continue;
        const fs::file_time_type t = fs::last_write_time(path, ec);
        if (!ec && t < obj_time) stale.push_back(absolute);
    }
    return stale;
}

std::string stale_file_line(const std::string& path) { return "⚠️ Stariji fajl iz ranijeg proračuna: " + path; }

}  // namespace sarvel
