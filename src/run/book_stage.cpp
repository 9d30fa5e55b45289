#include "run/book_stage.h"

#include "common/file_io.h"
#include "fabrication/fixed_decimals.h"
#include "formats/dxf.h"

namespace sarvel {

BookMaterial book_material(const Workshop& workshop, const PlanSettings& settings) {
    check_cut_lengths(workshop.parts.struts, workshop.options.system);
    BookMaterial m;
    m.pack = workshop.pack;
    m.parts = workshop.parts;
    m.summary = workshop.summary;
    m.plan = make_material_plan(m.parts, settings);
    m.system = workshop.options.system;
    m.fasteners = count_fasteners(workshop);
    return m;
}

void write_plan_files(const MaterialPlan& plan, const PlanPaths& paths,
                      const std::function<void(const std::string&)>& log) {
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
    if (plan.recommended < plan.stocks.size()) {
        const StockPlan& s = plan.stocks[plan.recommended];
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
