#include "fabrication/fabrication.h"

#include <stdexcept>

#include "common/file_io.h"
#include "common/paths.h"
#include "fabrication/pack_tables.h"
#include "fabrication/hubs_scad.h"
#include "fabrication/panels.h"
#include "fabrication/parts.h"
#include "fabrication/summary.h"
#include "fabrication/workshop_table.h"
#include "formats/dxf.h"

namespace sarvel {

FabricationPaths fabrication_paths(const std::string& obj_path) {
    const std::string stem = extension_stem(obj_path);
    return {stem + "_struts.csv",       stem + "_nodes.csv", stem + "_panels.dxf",
            stem + "_fabrication.json", stem + "_delovi.csv", stem + "_hubs.scad"};
}

FabricationPack fabrication_main_function(const SurfaceResult& surface, const AnalysisResult& analysis,
                               const FabricationOptions& options, const std::function<void(const std::string&)>& log) {
    if (analysis.grouping.labels.size() != surface.triangles.size()) {
        throw std::invalid_argument("analiza ima " + std::to_string(analysis.grouping.labels.size()) +
                                    " trouglova, a površ " + std::to_string(surface.triangles.size()));
    }
    const PartOptions part_options{options.length_tol, options.angle_tol, options.one_sided, options.strut_width,
                                   options.hub_offset};
    check_part_options(part_options);
    const FabricationPaths paths = fabrication_paths(options.obj_path);
    const FabricationPack pack = build_fabrication_pack(surface.merged.verts, surface.edges, surface.triangles,
                                                        options.length_tol, options.angle_tol);
    const FabricationSummary summary =
        summarize_fabrication(pack, analysis.grouping, options.z_cut, options.length_tol, options.angle_tol);
    const std::string struts = struts_csv_text(pack);
    const std::string nodes = nodes_csv_text(pack);
    const WorkshopParts parts = workshop_parts(surface.merged.verts, surface.triangles, pack, part_options);
    const std::string panels = encode_drawing(panels_drawing(parts));
    const std::string json = summary_json_text(summary);
    const std::string workshop = workshop_csv_text(pack, parts);
    const std::string hubs = hubs_scad_text(parts, options.strut_width);

    for (const auto& [path, text] : {std::pair{&paths.struts_csv, &struts}, std::pair{&paths.nodes_csv, &nodes},
                                     std::pair{&paths.panels_dxf, &panels}, std::pair{&paths.summary_json, &json}}) {
        write_file(*path, *text);
        log("✅ Sačuvan: " + *path);
    }
    for (const std::string& line : summary_log_lines(summary)) log(line);
    for (const auto& [path, text] : {std::pair{&paths.parts_csv, &workshop}, std::pair{&paths.hubs_scad, &hubs}}) {
        write_file(*path, *text);
        log("✅ Sačuvan: " + *path);
    }
    return pack;
}

}  // namespace sarvel
