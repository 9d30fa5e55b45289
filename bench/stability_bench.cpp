// The nonlinear stability check on the form's default dome (n = segs = 12),
// rigid hubs and semi-rigid hubs of 10, 20 and 30 kNm/rad: one equilibrium
// path of the perfect dome under its governing combination to its first
// limit (co-rotational beams, 4 per strut, arc length), and the whole check
// (six imperfect paths, and for the springs the search over K); and the
// whole check of the dome at n = segs = 30 (the form's other defaults),
// rigid and at 10 kNm/rad. The counters give the converged increments and
// the sparse factorisations. The domes and their linear checks are computed
// once, outside the timing.
//
//   build/bench/sarvel_bench --benchmark_filter=Stability

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <utility>
#include <memory>
#include <string>

#include "fabrication/pack.h"
#include "quiet_stdout.h"
#include "run/form.h"
#include "run/processing_run.h"
#include "structure/arc_length.h"
#include "structure/nonlinear_stability.h"
#include "structure/structure_check.h"

namespace {

// The dome of the form's defaults with n = segs = spirals, and its fabrication pack.
struct Dome {
    std::unique_ptr<sarvel::RunResult> run;
    std::unique_ptr<sarvel::FabricationPack> pack;
};

const sarvel::StructureCheck& default_check(const std::string& joints, int spirals = 12) {
    static std::map<std::pair<std::string, int>, std::unique_ptr<sarvel::StructureCheck>> checks;
    static std::map<int, Dome> domes;
    std::unique_ptr<sarvel::RunResult>& run = domes[spirals].run;
    std::unique_ptr<sarvel::FabricationPack>& pack = domes[spirals].pack;
    if (!run) {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("sarvel_bench_stability_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        sarvel::FormSnapshot form = sarvel::default_form();
        form.texts[sarvel::FILE_FIELD] = (dir / "dome.obj").string();
        form.texts[sarvel::N_FIELD] = form.texts[sarvel::SEGS_FIELD] = std::to_string(spirals);
        run = std::make_unique<sarvel::RunResult>();
        {
            QuietStdout quiet;
            sarvel::run_processing(form, [](const std::string&) {}, run.get());
        }
        std::filesystem::remove_all(dir);
        const sarvel::SurfaceResult& s = run->surface;
        pack = std::make_unique<sarvel::FabricationPack>(
            sarvel::build_fabrication_pack(s.merged.verts, s.edges, s.triangles, 0.001, 0.5));
    }
    auto& c = checks[{joints, spirals}];
    if (!c) {
        sarvel::StructureOptions options;
        options.joints = joints;
        c = std::make_unique<sarvel::StructureCheck>(sarvel::check_structure(
            *pack, run->surface.merged.verts, run->surface.triangles, sarvel::parse_structure_options(options)));
    }
    return *c;
}

void StabilityOnePath(benchmark::State& state, const std::string& joints) {
    const sarvel::StructureCheck& c = default_check(joints);
    sarvel::PathOptions o;
    o.first_factor = c.stability.factor / 10.0;
    o.max_factor = 2.0 * c.stability.factor;
    o.increments_after_limit = 6;
    o.locate_tolerance = 1e-3;
    o.tolerance = 1e-8;
    sarvel::PathResult r;
    for (auto _ : state) {
        const auto load = sarvel::combination_loads(c.cases, c.combinations[sarvel::stability_combination(c)].combination);
        r = sarvel::trace_path(c.stability_frame, load, o);
        benchmark::DoNotOptimize(r.points.data());
    }
    state.counters["limit"] = r.limit;
    state.counters["increments"] = r.increments;
    state.counters["factorisations"] = r.factorisations;
}

void StabilityWholeCheck(benchmark::State& state, const std::string& joints, int spirals) {
    const sarvel::StructureCheck& c = default_check(joints, spirals);
    sarvel::NonlinearStability r;
    for (auto _ : state) {
        r = sarvel::check_nonlinear_stability(c, sarvel::StabilityRequest{true, 4.2, 300.0});
        benchmark::DoNotOptimize(r.paths.data());
    }
    int increments = 0, factorisations = 0;
    for (const sarvel::StabilityPath& p : r.paths) {
        increments += p.increments;
        factorisations += p.factorisations;
    }
    state.counters["limit"] = r.lambda;
    state.counters["lambda"] = r.linear;
    state.counters["increments"] = increments;
    state.counters["factorisations"] = factorisations;
}

BENCHMARK_CAPTURE(StabilityOnePath, Rigid, std::string("rigid"))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(StabilityWholeCheck, Rigid, std::string("rigid"), 12)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(StabilityWholeCheck, Spring10, std::string("10"), 12)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(StabilityWholeCheck, Spring20, std::string("20"), 12)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(StabilityWholeCheck, Spring30, std::string("30"), 12)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(StabilityWholeCheck, Rigid_n30, std::string("rigid"), 30)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(StabilityWholeCheck, Spring10_n30, std::string("10"), 30)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
