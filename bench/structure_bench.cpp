// The whole structural check on the default cut at n = segs = 60 and 200
// (the form's other defaults): every load case, every combination on one
// factorisation, the utilisations, the reactions, the deflections, and the
// buckling factor of every ultimate combination for the hubs asked for and
// for the pin-jointed truss, for pinned and rigid hubs. The dome and its pack
// are built once per size, outside the timing.
//
//   build/bench/sarvel_bench --benchmark_filter=Structure

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "fabrication/pack.h"
#include "quiet_stdout.h"
#include "run/form.h"
#include "run/processing_run.h"
#include "structure/structure_check.h"

namespace {

struct Dome {
    sarvel::RunResult run;
    sarvel::FabricationPack pack;
};

const Dome& dome(long n) {
    static std::map<long, std::unique_ptr<Dome>> domes;
    std::unique_ptr<Dome>& d = domes[n];
    if (d) return *d;
    d = std::make_unique<Dome>();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sarvel_bench_structure_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    sarvel::FormSnapshot form = sarvel::default_form();
    form.texts[sarvel::FILE_FIELD] = (dir / "dome.obj").string();
    form.texts[sarvel::N_FIELD] = std::to_string(n);
    form.texts[sarvel::SEGS_FIELD] = std::to_string(n);
    {
        QuietStdout quiet;
        sarvel::run_processing(form, [](const std::string&) {}, &d->run);
    }
    std::filesystem::remove_all(dir);
    const sarvel::SurfaceResult& s = d->run.surface;
    d->pack = sarvel::build_fabrication_pack(s.merged.verts, s.edges, s.triangles, 0.001, 0.5);
    return *d;
}

void BM_StructureCheck(benchmark::State& state) {
    const Dome& d = dome(state.range(0));
    sarvel::StructureOptions options;
    options.joints = state.range(1) != 0 ? "rigid" : "pinned";
    const sarvel::StructureSettings settings = sarvel::parse_structure_options(options);
    sarvel::StructureCheck check;
    for (auto _ : state) {
        check = sarvel::check_structure(d.pack, d.run.surface.merged.verts, d.run.surface.triangles, settings);
    }
    std::size_t ultimate = 0;
    for (const sarvel::CombinationCheck& k : check.combinations) {
        ultimate += k.combination.state == sarvel::LimitState::ultimate ? 1 : 0;
    }
    state.counters["joints"] = static_cast<double>(check.frame.nodes.size());
    state.counters["struts"] = static_cast<double>(check.frame.members.size());
    state.counters["combinations"] = static_cast<double>(check.combinations.size());
    state.counters["lambdas"] = static_cast<double>(ultimate);
    state.counters["lambda"] = check.stability.factor;
}

}  // namespace

// Arguments: n = segs, then 0 for the pin-jointed truss or 1 for the rigid frame.
BENCHMARK(BM_StructureCheck)
    ->ArgNames({"n", "rigid"})
    ->Args({60, 0})
    ->Args({60, 1})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
