/*
 * Carries a run's workshop parts through the material plan to its two files and log lines, and
 * estimates the space the book takes. check_book_fits works out the parts from the parsed form and
 * throws them away, keeping only the verdict, while book_material keeps copies of the workshop's
 * data together with the plan. In both, the cut lengths are checked outside the try block, so only
 * the planning's own std::invalid_argument becomes a field error.
 */
#include "run/book_stage.h"

#include <limits>
#include <string_view>

#include "common/file_io.h"
#include "fabrication/fixed_decimals.h"
#include "formats/dxf.h"
#include "dome/wireframe.h"
#include "run/dome_lattice.h"
#include "run/lattice_limits.h"

namespace sarvel {

BookMaterial book_material(const Workshop& workshop, const PlanSettings& settings, const StopFlag* stop,
                           const PlanProgress& progress) {
    check_cut_lengths(workshop.parts.struts, workshop.options.parts.system);
    BookMaterial m;
    m.pack = workshop.pack;
    m.parts = workshop.parts;
    m.summary = workshop.summary;
    try {
        // Planned from the copy in m, so m.parts must be filled first.
        m.plan = make_material_plan(m.parts, settings, stop, progress);
    } catch (const std::invalid_argument& e) {
        throw plan_field_error(e.what());
    }
    m.system = workshop.options.parts.system;
    m.fasteners = count_fasteners(workshop);
    return m;
}

void check_book_fits(const RunParameters& p, const StopFlag* stop) {
    const PartOptions& options = p.parts;
    check_part_options(options);
    const DomeLattice lattice = dome_lattice(p, stop);
    // The empty sink drops the surface stage's log lines, as this is only a trial.
    const SurfaceResult surface = compute_surface(
        wireframe_cut(lattice.right, lattice.left, lattice.index_map, p.z_cut), p.filename, [](std::string_view) {},
        stop);
    check_stop(stop);
    const FabricationPack pack =
        build_fabrication_pack(surface.merged.verts, surface.edges, surface.triangles, options.length_tol,
                               options.angle_tol);
    const WorkshopParts parts = workshop_parts(surface.merged.verts, surface.triangles, pack, options);
    check_cut_lengths(parts.struts, options.system);
    try {
        check_plan_fits(parts, p.plan_settings);
    } catch (const std::invalid_argument& e) {
        throw plan_field_error(e.what());
    }
}

std::int64_t estimate_book_bytes(std::int64_t n, std::int64_t segs) {
    // Per lattice point at most: its share of the panels' templates and
    // nesting, the hub sheets and the map (measured on the defaults with
    // every template drawn, then doubled), and a fixed part for the cover,
    // the tables and the fonts.
    constexpr std::int64_t per_point = 40000, fixed = 2000000;
    const std::int64_t points = estimate_output_bytes(n, segs) / (2 * OUTPUT_BYTES_PER_POINT);
    // Tested by division before multiplying, since the product itself could overflow; too large a
    // lattice gives the largest value instead. For 10000 points the result is 10000 * 40000 +
    // 2000000 = 402000000 bytes.
    if (points > (std::numeric_limits<std::int64_t>::max() - fixed) / per_point) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return points * per_point + fixed;
}

void write_plan_files(const MaterialPlan& plan, const PlanPaths& paths,
                      const std::function<void(const std::string&)>& log) {
    // Both texts are made before the first write, so a failure in making either leaves no file
    // behind. A failure in the second write leaves the first file in place.
    const std::string json = plan_json_text(plan);
    const std::string dxf = encode_drawing(nest_drawing(plan));
    write_file(paths.plan_json, json);
    log("✅ Sačuvan: " + paths.plan_json);
    write_file(paths.nest_dxf, dxf);
    log("✅ Sačuvan: " + paths.nest_dxf);
    for (const std::string& line : plan_log_lines(plan)) log(line);
}

std::vector<std::string> plan_log_lines(const MaterialPlan& plan) {
    std::vector<std::string> lines;
    // An index at or past the end means no recommended boards, as with an empty list, and then no
    // board line is given.
    if (plan.recommended < plan.stocks.size()) {
        const StockPlan& s = plan.stocks[plan.recommended];
        // The gap is a fraction, shown in percent: 0.034 reads "3.4 %".
        lines.push_back("📏 Daske: " + std::to_string(s.boards) + " × " + whole_mm(s.stock_mm) + " mm, otpad " +
                        fixed_text(s.waste_percent, 1) + " %" +
                        (s.optimal ? ", dokazano najmanje" : ", procep " + fixed_text(100.0 * s.gap, 1) + " %"));
    }
    if (plan.nest.sheets > 0) {
        lines.push_back("📐 Ploče: " + std::to_string(plan.nest.sheets) + " × " + whole_mm(plan.nest.width_mm) + "x" +
                        whole_mm(plan.nest.height_mm) + " mm, iskorišćenost " +
                        fixed_text(plan.nest.utilisation_percent, 1) + " %");
    }
    return lines;
}

}  // namespace sarvel
