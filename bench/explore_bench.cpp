// The design explorer: one n = segs = 12 design (the form's defaults)
// evaluated in memory, and a sweep of 1,000 such designs (a, b and h varied
// around the defaults, 10 x 10 x 10) on all hardware threads.

#include <benchmark/benchmark.h>

#include <thread>

#include "explore/design.h"
#include "explore/sweep.h"

namespace {

void BM_EvaluateDesign(benchmark::State& state) {
    const sarvel::FormSnapshot form = sarvel::default_form();
    bool ok = true;
    for (auto _ : state) ok = sarvel::evaluate_design(form).ok && ok;
    if (!ok) state.SkipWithError("the design failed");
}

void BM_Sweep1000(benchmark::State& state) {
    sarvel::FormSnapshot form = sarvel::default_form();
    form.texts[3] = "4.5:5.4:0.1";  // h
    form.texts[4] = "3.5:4.4:0.1";  // a
    form.texts[5] = "3.5:4.4:0.1";  // b
    const sarvel::SweepPlan plan = sarvel::sweep_plan(form);
    std::size_t rows = 0;
    for (auto _ : state) rows = sarvel::run_sweep(plan).rows.size();
    if (rows != 1000) state.SkipWithError("the sweep did not give 1000 designs");
    state.counters["designs"] = static_cast<double>(rows);
    state.counters["threads"] = static_cast<double>(std::thread::hardware_concurrency());
}

}  // namespace

BENCHMARK(BM_EvaluateDesign)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sweep1000)->Unit(benchmark::kMillisecond)->UseRealTime();
