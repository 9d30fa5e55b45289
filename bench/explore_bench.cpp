// The design explorer: one n = segs = 12 design (the form's defaults)
// evaluated in memory, a sweep of 1,000 such designs (a, b and h varied
// around the defaults, 10 x 10 x 10) on all hardware threads, a sweep of
// 10,000 designs with n and segs up to 24, and the Pareto front of a million
// synthetic rows of two keys.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "explore/pareto.h"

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

// n 5..24 (20 values) x segs 6..24:2 (10) x zcut 0:2:0.5 (5) x a 3.5:4.5:0.25 (5) x ... = 10,000 designs.
void BM_Sweep10000(benchmark::State& state) {
    sarvel::FormSnapshot form = sarvel::default_form();
    // n, segs, h (two values), a, b, zcut.
    const std::pair<std::size_t, std::string> ranges[] = {{1, "5:24"}, {2, "6:24:2"},         {3, "4.5:5.5:1"},
                                                          {4, "3.5:4.5:0.25"}, {5, "4"}, {9, "0:2:0.5"}};
    for (const auto& [field, text] : ranges) form.texts[field] = text;
    const sarvel::SweepPlan plan = sarvel::sweep_plan(form);
    std::size_t rows = 0, ok = 0;
    for (auto _ : state) {
        const sarvel::SweepResult result = sarvel::run_sweep(plan);
        rows = result.rows.size();
        ok = 0;
        for (const auto& r : result.rows) ok += r.outcome.ok;
    }
    if (rows != 10000) state.SkipWithError("the sweep did not give 10000 designs");
    state.counters["designs"] = static_cast<double>(rows);
    state.counters["evaluated"] = static_cast<double>(ok);
}

void BM_ParetoFrontMillion(benchmark::State& state) {
    sarvel::KeyPoints points;
    points.keys = 2;
    std::mt19937 random(1);
    std::uniform_int_distribution<int> kinds(3, 300);
    std::uniform_real_distribution<double> strut(0.2, 5.0);
    for (int i = 0; i < 1000000; ++i) {
        points.values.push_back(kinds(random));
        points.values.push_back(strut(random));
    }
    std::size_t front = 0;
    for (auto _ : state) {
        const std::vector<bool> marks = sarvel::pareto_front(points);
        front = static_cast<std::size_t>(std::count(marks.begin(), marks.end(), true));
    }
    state.counters["front"] = static_cast<double>(front);
}

}  // namespace

BENCHMARK(BM_ParetoFrontMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sweep10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_EvaluateDesign)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sweep1000)->Unit(benchmark::kMillisecond)->UseRealTime();
