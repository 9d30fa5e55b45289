// The glTF model of a run: building the model from the analysis and the
// wireframe, and encoding it as .glb bytes, on domes of n = segs = 12, 50, 100
// and 200 with z_cut 0. The run itself happens once, before the timing.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "analysis/gltf_model.h"
#include "run/form.h"
#include "run/processing_run.h"

namespace {

// Runs the dome of n = segs = n with z_cut 0 into a scratch directory, the
// stages' console lines sent to /dev/null; gives what the run computed.
bool computed_run(long n, sarvel::RunResult& result) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sarvel_bench_gltf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    sarvel::FormSnapshot form = sarvel::default_form();
    form.texts[0] = (dir / "dome.obj").string();
    form.texts[1] = std::to_string(n);
    form.texts[2] = std::to_string(n);
    form.texts[9] = std::to_string(0);
    std::fflush(stdout);
    const int saved_stdout = ::dup(1);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, 1);
    const bool ok = sarvel::run_processing(
        form, [](const std::string&) {}, &result);
    std::fflush(stdout);
    ::dup2(saved_stdout, 1);
    ::close(null_fd);
    ::close(saved_stdout);
    std::filesystem::remove_all(dir);
    return ok;
}

void BM_Gltf_ModelAndEncode(benchmark::State& state) {
    sarvel::RunResult run;
    if (!computed_run(state.range(0), run)) {
        state.SkipWithError("the run failed");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string glb = sarvel::encode_glb(sarvel::dome_gltf_model(run.analysis, run.surface.wireframe));
        bytes = glb.size();
        benchmark::DoNotOptimize(glb.data());
    }
    state.counters["triangles"] = static_cast<double>(run.analysis.triangles.size());
    state.counters["types"] = static_cast<double>(run.analysis.grouping.group_stats.size());
    state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_Gltf_ModelAndEncode)->Arg(12)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
