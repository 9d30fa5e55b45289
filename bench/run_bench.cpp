// The whole processing run, as the window and the batch command do it, on
// domes of n = segs = 12, 50, 100 and 200 with z_cut 0 and the form's other
// defaults, and the same run with the fabrication pack. Files go to a scratch
// directory; the stages' console lines are sent to /dev/null while the run is
// timed.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/form.h"
#include "app/processing_run.h"
#include "quiet_stdout.h"

namespace {

void run_dome(benchmark::State& state, bool fabrication) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sarvel_bench_run_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    sarvel::FormSnapshot form = sarvel::default_form();
    form.texts[0] = (dir / "dome.obj").string();
    form.texts[1] = std::to_string(state.range(0));
    form.texts[2] = std::to_string(state.range(0));
    form.texts[9] = std::to_string(0);  // z_cut 0: every level survives
    form.extras.fabrication = fabrication;

    bool ok = true;
    {
        QuietStdout quiet;
        for (auto _ : state) ok = sarvel::run_processing(form, [](const std::string&) {}) && ok;
    }
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("the run failed");
    const double points = static_cast<double>(2 * state.range(0) * (state.range(0) + 1));
    state.counters["points"] = points;
}

void BM_ProcessingRun(benchmark::State& state) { run_dome(state, false); }

// The same run writing the fabrication pack as well.
void BM_ProcessingRunFabrication(benchmark::State& state) { run_dome(state, true); }

}  // namespace

BENCHMARK(BM_ProcessingRun)->Arg(12)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessingRunFabrication)->Arg(12)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
