// The whole processing run, as the window and the batch command do it, on
// domes of n = segs = 12, 50, 100 and 200 with z_cut 0 and the form's other
// defaults, and the same run with the fabrication pack. Files go to a scratch
// directory; the stages' console lines are sent to /dev/null while the run is
// timed.
//
// BM_RunAgainstPlainWriter sets the n = segs = 200 run beside the floor it
// cannot go below: a plain writer of byte strings of the same sizes as the
// run's files, in the same folder, through the same temporary file and rename.
// The "ratio" counter is run time / plain time (report the median over
// --benchmark_repetitions, and the spread: on a virtual machine the plain
// writer's time varies tenfold from one repetition to the next, as the page
// cache gets its memory fast or slowly).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"

#include "run/form.h"
#include "run/processing_run.h"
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

// Writes files of the given sizes at the given paths through the safe writer,
// in pieces of a reused buffer, as the run's streamed outputs are written.
void write_plain_files(const std::vector<std::pair<std::string, std::uintmax_t>>& files) {
    const std::string piece(std::size_t{4} << 20, 'x');
    for (const auto& [path, size] : files) {
        sarvel::OutputFile file = sarvel::open_output(path);
        for (std::uintmax_t left = size; left > 0;) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, piece.size()));
            sarvel::write_output(file, std::string_view(piece).substr(0, n));
            left -= n;
        }
        sarvel::commit_output(file);
    }
}

void BM_RunAgainstPlainWriter(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sarvel_bench_floor_" + std::to_string(::getpid()));
    const std::filesystem::path plain_dir = dir / "plain";
    std::filesystem::create_directories(plain_dir);
    sarvel::FormSnapshot form = sarvel::default_form();
    form.texts[0] = (dir / "dome.obj").string();
    form.texts[1] = std::to_string(state.range(0));
    form.texts[2] = std::to_string(state.range(0));
    form.texts[9].assign(1, '0');  // assign, not "0": GCC 12 warns falsely of an overlap there

    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    bool ok = true;
    double run_total = 0.0;
    double plain_total = 0.0;
    std::uintmax_t bytes = 0;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            ok = sarvel::run_processing(form, [](const std::string&) {}) && ok;
            const auto t1 = Clock::now();
            std::vector<std::pair<std::string, std::uintmax_t>> files;
            bytes = 0;
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                if (!entry.is_regular_file()) continue;
                files.emplace_back((plain_dir / entry.path().filename()).string(), entry.file_size());
                bytes += entry.file_size();
            }
            const auto t2 = Clock::now();
            write_plain_files(files);
            const auto t3 = Clock::now();
            state.SetIterationTime(seconds(t1 - t0));
            run_total += seconds(t1 - t0);
            plain_total += seconds(t3 - t2);
        }
    }
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("the run failed");
    state.counters["plain_ms"] = 1000.0 * plain_total / static_cast<double>(state.iterations());
    state.counters["ratio"] = run_total / plain_total;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

}  // namespace

BENCHMARK(BM_RunAgainstPlainWriter)->Arg(200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ProcessingRun)->Arg(12)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessingRunFabrication)->Arg(12)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
