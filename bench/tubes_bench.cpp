// Tube model: building every tube and writing the PLY, on dome wireframes of
// n = segs = 12, 50, 100 and 200 (z_cut 0, the form's other defaults).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/file_io.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "tubes/tube_ply.h"

namespace {

// Writes the dome's wireframe OBJ into the system temp directory; gives its path.
std::string write_dome_obj(std::int64_t n) {
    const auto right = sarvel::generate_spiral_ellipse(n, n, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const auto left = sarvel::generate_spiral_ellipse(n, n, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    const auto index_map = sarvel::find_intersections(right, left, 0.02).second;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("sarvel_bench_tubes_" + std::to_string(n) + ".obj")).string();
    sarvel::generate_wireframe_from_intersections_cut(path, right, left, index_map, 0.0);
    return path;
}

void set_counters(benchmark::State& state, std::size_t tube_vertices) {
    const double count = static_cast<double>(tube_vertices);
    state.counters["tube_vertices"] = count;
    state.counters["per_tube_vertex"] = benchmark::Counter(count * static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every tube built into one mesh, and the whole PLY text formatted in memory:
// the plain way, for comparison with the streamed output.
void BM_Tubes_MeshAndText(benchmark::State& state) {
    const std::string obj = write_dome_obj(state.range(0));
    const sarvel::TubeWireframe wire = sarvel::ucitaj_obj_vertices_i_ivice(obj);
    std::size_t vertices = 0;
    for (auto _ : state) {
        const sarvel::TubeMesh mesh = sarvel::build_tube_mesh(wire);
        const std::string text = sarvel::tube_ply_text(mesh.vertices, mesh.triangles, {255, 255, 255});
        vertices = mesh.vertices.size();
        benchmark::DoNotOptimize(text.data());
    }
    set_counters(state, vertices);
    std::remove(obj.c_str());
}

// The tube frames built and the PLY streamed to a file, as the stage does.
void BM_Tubes_FramesAndStream(benchmark::State& state) {
    const std::string obj = write_dome_obj(state.range(0));
    const std::string ply = obj.substr(0, obj.size() - 4) + ".ply";
    const sarvel::TubeWireframe wire = sarvel::ucitaj_obj_vertices_i_ivice(obj);
    std::size_t tubes = 0;
    for (auto _ : state) {
        const std::vector<sarvel::TubeFrame> frames = sarvel::tube_frames(wire);
        sarvel::save_tube_frames_ply(frames, ply, {255, 255, 255});
        tubes = frames.size();
    }
    set_counters(state, tubes * 2 * sarvel::CYLINDER_SEGMENTS);
    std::remove(obj.c_str());
    std::remove(ply.c_str());
}

// The whole stage: reading the OBJ file, building the tubes, writing the PLY.
void BM_Tubes_Stage(benchmark::State& state) {
    const std::string obj = write_dome_obj(state.range(0));
    const std::string ply = obj.substr(0, obj.size() - 4) + ".ply";
    for (auto _ : state) sarvel::obj2ply_main_function(obj, 1);
    const std::size_t tubes = sarvel::tube_frames(sarvel::ucitaj_obj_vertices_i_ivice(obj)).size();
    set_counters(state, tubes * 2 * sarvel::CYLINDER_SEGMENTS);
    std::remove(obj.c_str());
    std::remove(ply.c_str());
}

}  // namespace

// Formatting runs on several threads: wall-clock time is what counts.
BENCHMARK(BM_Tubes_MeshAndText)->Arg(12)->Arg(50)->Arg(100)->Arg(200)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tubes_FramesAndStream)->Arg(12)->Arg(50)->Arg(100)->Arg(200)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tubes_Stage)->Arg(12)->Arg(50)->Arg(100)->Arg(200)->UseRealTime()->Unit(benchmark::kMillisecond);
