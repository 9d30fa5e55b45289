// The material plan of the workshop parts: boards for the struts at the
// three default stock lengths (cutting stock with CBC) and the panels nested
// on 1220 x 2440 sheets (libnest2d), on the default dome and at n = segs = 30
// (the form's other defaults). The parts are computed once, in memory,
// outside the timing. The counters give the boards of the recommended stock
// length, its gap, every stock length's boards and gap, and the sheets;
// MaterialPlanNesting times the panels' nesting alone and gives its sheets,
// their use in per cent, the area bound and the stated lower bound on sheets.
//
//   build/bench/sarvel_bench --benchmark_filter=MaterialPlan

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fabrication/pack.h"
#include "fabrication/parts.h"
#include "plan/material_plan.h"
#include "run/form.h"
#include "run/result_in_memory.h"

namespace {

const sarvel::WorkshopParts& parts(int n) {
    static std::map<int, std::unique_ptr<sarvel::WorkshopParts>> cache;
    std::unique_ptr<sarvel::WorkshopParts>& p = cache[n];
    if (p) return *p;
    sarvel::FormSnapshot form = sarvel::default_form();
    form.texts[1] = std::to_string(n);
    form.texts[2] = std::to_string(n);
    const sarvel::RunResult r = sarvel::compute_result_in_memory(form);
    const sarvel::SurfaceResult& s = r.surface;
    const sarvel::PartOptions options;
    const sarvel::FabricationPack pack =
        sarvel::build_fabrication_pack(s.merged.verts, s.edges, s.triangles, options.length_tol, options.angle_tol);
    p = std::make_unique<sarvel::WorkshopParts>(sarvel::workshop_parts(s.merged.verts, s.triangles, pack, options));
    return *p;
}

void BM_MaterialPlan(benchmark::State& state) {
    const sarvel::WorkshopParts& p = parts(static_cast<int>(state.range(0)));
    sarvel::MaterialPlan plan;
    for (auto _ : state) plan = sarvel::make_material_plan(p, sarvel::PlanSettings{});
    const sarvel::StockPlan& best = plan.stocks[plan.recommended];
    state.counters["boards"] = static_cast<double>(best.boards);
    state.counters["gap"] = best.gap;
    state.counters["sheets"] = static_cast<double>(plan.nest.sheets);
    state.counters["parts"] = static_cast<double>(p.struts.parts.size() + p.panels.size());
    for (const sarvel::StockPlan& s : plan.stocks) {
        const std::string length = std::to_string(static_cast<int>(s.stock_mm));
        state.counters["boards_" + length] = static_cast<double>(s.boards);
        state.counters["gap_" + length] = s.gap;
    }
}

// The panels' nesting alone, on the plan's shapes and settings.
void BM_MaterialPlanNesting(benchmark::State& state) {
    const sarvel::PlanSettings settings;
    const std::vector<sarvel::NestShape> shapes =
        sarvel::make_material_plan(parts(static_cast<int>(state.range(0))), settings).shapes;
    sarvel::NestResult nest;
    for (auto _ : state) {
        nest = sarvel::nest_shapes(shapes, settings.sheet_width_mm, settings.sheet_height_mm, settings.gap_mm);
    }
    state.counters["sheets"] = static_cast<double>(nest.sheets);
    state.counters["use_percent"] = nest.utilisation_percent;
    state.counters["copies"] = static_cast<double>(nest.copies.size());
    state.counters["area_bound"] = nest.area_bound;
    state.counters["lower_bound"] = static_cast<double>(nest.lower_bound);
}

}  // namespace

BENCHMARK(BM_MaterialPlan)->Arg(12)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MaterialPlanNesting)->Arg(12)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);
