// Surface cleaning: grid-indexed merging and crossing removal against their
// exhaustive versions, on dome wireframes of n = segs = 12, 50, 100 and 200
// (z_cut 0, the form's other defaults), prepared as the surface stage does.

#include <benchmark/benchmark.h>

#include "common/obj_reader.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "surface/cleaning.h"

namespace {

// The raw wireframe of the dome as the surface stage reads it, built in memory.
sarvel::ObjWireframe dome_wireframe(std::int64_t n) {
    const auto right = sarvel::generate_spiral_ellipse(n, n, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const auto left = sarvel::generate_spiral_ellipse(n, n, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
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
    const sarvel::ObjWireframe raw = dome_wireframe(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(merge(raw.vertices, 0.1));
    set_counters(state, raw);
}

template <auto remove>
void BM_Crossings(benchmark::State& state) {
    const sarvel::ObjWireframe raw = dome_wireframe(state.range(0));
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

BENCHMARK(BM_Merge_Indexed)->Arg(12)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge_Exhaustive)->Arg(12)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge_Exhaustive)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossings_Indexed)->Arg(12)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossings_Exhaustive)->Arg(12)->Arg(50)->Unit(benchmark::kMillisecond);
// The exhaustive pass at 200 tests over 10^10 pairs: one iteration only.
BENCHMARK(BM_Crossings_Exhaustive)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
