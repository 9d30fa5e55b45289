// Intersection search: the grid-indexed search against the exhaustive one, on
// domes of n = segs = 12, 50, 100 and 200 with the form's other defaults.

#include <benchmark/benchmark.h>

#include "dome/spirals.h"

namespace {

struct Families {
    sarvel::SpiralFamily right, left;
};

Families dome(std::int64_t n) {
    return {sarvel::generate_spiral_ellipse(n, n, 4.0, 4.0, 5.0, 1, {3.0, 0.0}),
            sarvel::generate_spiral_ellipse(n, n, 4.0, 4.0, 5.0, -1, {3.0, 0.0})};
}

void set_counters(benchmark::State& state, std::int64_t n) {
    // Time per raw point of both families, to compare growth across sizes.
    state.counters["points"] = static_cast<double>(2 * n * (n + 1));
    state.counters["per_point"] = benchmark::Counter(static_cast<double>(2 * n * (n + 1)) * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Intersections_Indexed(benchmark::State& state) {
    const Families f = dome(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(sarvel::find_intersections(f.right, f.left, 0.02));
    set_counters(state, state.range(0));
}

void BM_Intersections_Exhaustive(benchmark::State& state) {
    const Families f = dome(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(sarvel::find_intersections_exhaustive(f.right, f.left, 0.02));
    set_counters(state, state.range(0));
}

}  // namespace

BENCHMARK(BM_Intersections_Indexed)->Arg(12)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intersections_Exhaustive)->Arg(12)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
