/*
 * Turns a surface and its analysis into the workshop's files. fabrication_main_function checks
 * that the two fit together, builds the Workshop and hands it to write_fabrication_files, which
 * forms every text in memory before it writes the first file and logs each one once saved. The hub
 * system decides whether a sixth file, for the printed hubs or the fin plates, joins the five
 * common ones.
 */
#include "fabrication/fabrication.h"

#include <stdexcept>
#include <utility>

#include "common/file_io.h"
#include "common/paths.h"
#include "fabrication/hubs_scad.h"
#include "fabrication/pack_tables.h"
#include "fabrication/panels.h"
#include "fabrication/plates_dxf.h"
#include "fabrication/summary.h"
#include "fabrication/workshop_table.h"
#include "formats/dxf.h"

namespace sarvel {

FabricationPaths fabrication_paths(const std::string& obj_path) {
    const std::string stem = extension_stem(obj_path);
    // All seven names are filled in whatever the hub system; fabrication_files picks those that
    // get written.
    return {stem + "_struts.csv",  stem + "_nodes.csv", stem + "_panels.dxf", stem + "_fabrication.json",
            stem + "_delovi.csv", stem + "_hubs.scad", stem + "_limovi.dxf"};
}

std::vector<std::string> fabrication_files(const FabricationPaths& paths, const ConnectorSystem& system) {
    std::vector<std::string> files{paths.struts_csv, paths.nodes_csv, paths.panels_dxf, paths.summary_json,
                                   paths.parts_csv};
    // At most one of these two applies, and it must stay last, since write_fabrication_files takes
    // it with files.back().
    if (system.kind == HubSystem::printed) files.push_back(paths.hubs_scad);
    if (system.kind == HubSystem::fin_plate) files.push_back(paths.plates_dxf);
    return files;
}

void write_fabrication_files(const Workshop& workshop, const std::string& obj_path,
                             const std::function<void(const std::string&)>& log) {
    const ConnectorSystem& system = workshop.options.parts.system;
    // Comes before any text is formed or file written, so an exception here leaves the disk
    // untouched.
    check_cut_lengths(workshop.parts.struts, system);
    const FabricationPaths paths = fabrication_paths(obj_path);
    const std::string struts = struts_csv_text(workshop.pack);
    const std::string nodes = nodes_csv_text(workshop.pack);
    const std::string panels = encode_drawing(panels_drawing(workshop.parts));
    const std::string json = summary_json_text(workshop.summary);
    const std::string table = workshop_csv_text(workshop);
    std::string hubs;
    if (system.kind == HubSystem::printed) hubs = hubs_scad_text(workshop.parts, system.printed);
    if (system.kind == HubSystem::fin_plate) hubs = encode_drawing(plates_drawing(workshop.parts, system.plate));

    // The pairs hold pointers, so no text is copied. If a write throws, the files saved before it
    // remain.
    for (const auto& [path, text] : {std::pair{&paths.struts_csv, &struts}, std::pair{&paths.nodes_csv, &nodes},
                                     std::pair{&paths.panels_dxf, &panels}, std::pair{&paths.summary_json, &json}}) {
        write_file(*path, *text);
        log("✅ Sačuvan: " + *path);
    }
    for (const std::string& line : summary_log_lines(workshop.summary)) log(line);
    write_file(paths.parts_csv, table);
    log("✅ Sačuvan: " + paths.parts_csv);
    const std::vector<std::string> files = fabrication_files(paths, system);
    // A sixth entry is the hub file; the given system has none and leaves hubs empty. The 5 must
    // follow the number of common files in fabrication_files.
    if (files.size() > 5) {
        write_file(files.back(), hubs);
        log("✅ Sačuvan: " + files.back());
    }
}

Workshop fabrication_main_function(const SurfaceResult& surface, const AnalysisResult& analysis,
                                   const FabricationOptions& options,
                                   const std::function<void(const std::string&)>& log) {
    // The grouping holds one label per triangle, so unequal counts mean the analysis does not
    // describe this surface.
    if (analysis.grouping.labels.size() != surface.triangles.size()) {
        throw std::invalid_argument("analiza ima " + std::to_string(analysis.grouping.labels.size()) +
                                    " trouglova, a površ " + std::to_string(surface.triangles.size()));
    }
    Workshop workshop = build_workshop(surface, analysis.grouping, options.workshop);
    write_fabrication_files(workshop, options.obj_path, log);
    return workshop;
}

}  // namespace sarvel
