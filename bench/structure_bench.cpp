// The structural check on the default cut at n = segs = 200 (the form's other
// defaults): the static solve of the three combinations K1, K2 and K3 on one
// factorisation, and the buckling factor λ under K1, for the pin-jointed truss
// and for the rigid frame (4 beam elements per strut for λ). The dome is
// computed once, outside the timing, with the run's stages.
//
//   build/bench/sarvel_bench --benchmark_filter=Structure

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fabrication/pack.h"
#include "quiet_stdout.h"
#include "run/form.h"
#include "run/processing_run.h"
#include "structure/frame_solver.h"
#include "structure/structure_model.h"

namespace {

struct Problem {
    sarvel::FrameModel frame;
    std::vector<std::vector<sarvel::Point3>> combinations;  // K1, K2, K3
};

// The default dome at n = segs = 200 as a truss (pinned) or a rigid frame.
const Problem& problem(bool rigid) {
    static std::unique_ptr<Problem> problems[2];
    std::unique_ptr<Problem>& p = problems[rigid ? 1 : 0];
    if (p) return *p;
    static std::unique_ptr<sarvel::RunResult> run;
    static std::unique_ptr<sarvel::FabricationPack> pack;
    if (!run) {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("sarvel_bench_structure_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        sarvel::FormSnapshot form = sarvel::default_form();
        form.texts[sarvel::FILE_FIELD] = (dir / "dome.obj").string();
        form.texts[sarvel::N_FIELD] = "200";
        form.texts[sarvel::SEGS_FIELD] = "200";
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
    sarvel::StructureOptions options;
    options.joints = rigid ? "rigid" : "pinned";
    const sarvel::StructureSettings settings = sarvel::parse_structure_options(options);
    p = std::make_unique<Problem>();
    p->frame = sarvel::structure_frame(*pack, settings);
    const auto loads = sarvel::structure_loads(*pack, run->surface.merged.verts, run->surface.triangles, settings);
    p->combinations = {loads[sarvel::COMB_K1], loads[sarvel::COMB_K2], loads[sarvel::COMB_K3]};
    return *p;
}

void set_counters(benchmark::State& state, const Problem& p) {
    state.counters["joints"] = static_cast<double>(p.frame.nodes.size());
    state.counters["struts"] = static_cast<double>(p.frame.members.size());
}

void BM_StructureStatic(benchmark::State& state) {
    const Problem& p = problem(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(sarvel::solve_static(p.frame, p.combinations));
    set_counters(state, p);
}

void BM_StructureLambda(benchmark::State& state) {
    const bool rigid = state.range(0) != 0;
    const Problem& p = problem(rigid);
    std::vector<double> axial;
    for (const sarvel::MemberForces& f : sarvel::solve_static(p.frame, {p.combinations[0]}).front().members) {
        axial.push_back(f.n);
    }
    double lambda = 0.0;
    for (auto _ : state) lambda = sarvel::buckling_factor(p.frame, axial, rigid ? 4 : 1).factor;
    state.counters["lambda"] = lambda;
    set_counters(state, p);
}

}  // namespace

// Argument 0: the pin-jointed truss; 1: the rigid frame.
BENCHMARK(BM_StructureStatic)->ArgName("rigid")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_StructureLambda)->ArgName("rigid")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);
