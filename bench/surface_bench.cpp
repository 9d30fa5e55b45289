// Surface cleaning: grid-indexed merging and crossing removal against their
// exhaustive versions, on dome wireframes of n = segs = 12, 50, 100 and 200
// (z_cut 0, the form's other defaults), prepared as the surface stage does;
// crossing removal also on domes of one segment per spiral (n = 20,000 and
// 100,000, giving 40,000 and 200,000 edges that share both ends by families).

#include <benchmark/benchmark.h>

#include "common/obj_reader.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "surface/crossing_removal.h"

namespace {

// The raw wireframe of the dome as the surface stage reads it, built in memory.
sarvel::ObjWireframe dome_wireframe(std::int64_t n, std::int64_t segs) {
    const auto right = sarvel::generate_spiral_ellipse(n, segs, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const auto left = sarvel::generate_spiral_ellipse(n, segs, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    const auto index_map = sarvel::find_intersections(right, left, 0.02).second;
    const std::string text = sarvel::wireframe_obj_text(right, left, index_map, 0.0);
    return sarvel::parse_obj_text(text, "dome", sarvel::VertexFields::exactly_three,
                                  sarvel::LineRecords::whole_polyline);
}

// Time per raw vertex of the wireframe, to compare growth across sizes.
void set_counters(benchmark::State& state, const sarvel::ObjWireframe& raw) {
    const double count = static_cast<double>(raw.vertices.size());
    state.counters["raw_vertices"] = count;
    state.counters["edges"] = static_cast<double>(raw.edges.size());
    state.counters["per_raw_vertex"] = benchmark::Counter(count * static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <auto merge>
void BM_Merge(benchmark::State& state) {
    const sarvel::ObjWireframe raw = dome_wireframe(state.range(0), state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(merge(raw.vertices, 0.1));
    set_counters(state, raw);
}

template <auto remove>
void BM_Crossings(benchmark::State& state) {
    const sarvel::ObjWireframe raw = dome_wireframe(state.range(0), state.range(1));
    const sarvel::DeduplicatedVertices merged = sarvel::deduplicate_vertices_obj2stl(raw.vertices);
    const auto mapped = sarvel::remap_edges_obj2stl(raw.edges, merged.idx_map);
    for (auto _ : state) benchmark::DoNotOptimize(remove(mapped, merged.verts, 1e-05));
    state.counters["merged_edges"] = static_cast<double>(mapped.size());
    set_counters(state, raw);
}

void BM_Merge_Indexed(benchmark::State& state) { BM_Merge<sarvel::deduplicate_vertices_obj2stl>(state); }
void BM_Merge_Exhaustive(benchmark::State& state) {
    BM_Merge<sarvel::deduplicate_vertices_obj2stl_exhaustive>(state);
}
void BM_Crossings_Indexed(benchmark::State& state) {
    BM_Crossings<sarvel::remove_crossing_edges_keep_horizontal_obj2stl>(state);
}
void BM_Crossings_Exhaustive(benchmark::State& state) {
    BM_Crossings<sarvel::remove_crossing_edges_keep_horizontal_obj2stl_exhaustive>(state);
}

}  // namespace

// Arguments: n and segs.
BENCHMARK(BM_Merge_Indexed)->Args({12, 12})->Args({50, 50})->Args({100, 100})->Args({200, 200})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge_Exhaustive)->Args({12, 12})->Args({50, 50})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge_Exhaustive)->Args({100, 100})->Args({200, 200})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossings_Indexed)->Args({12, 12})->Args({50, 50})->Args({100, 100})->Args({200, 200})
    ->Unit(benchmark::kMillisecond);
// One segment per spiral: whole families of edges share both ends.
BENCHMARK(BM_Crossings_Indexed)->Args({20000, 1})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossings_Exhaustive)->Args({12, 12})->Args({50, 50})->Unit(benchmark::kMillisecond);
// The exhaustive pass at 200 tests over 10^10 pairs: one iteration only.
BENCHMARK(BM_Crossings_Exhaustive)->Args({100, 100})->Args({200, 200})->Iterations(1)->Unit(benchmark::kMillisecond);
