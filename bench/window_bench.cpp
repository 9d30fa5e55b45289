// What the window does on its main thread when a run of the n = segs = 200,
// z_cut 0 dome ends (17,864 triangles, 16,247 types, the workshop built by
// the run for the view), one event at a time:
// - BM_WindowRunEnds: the run's end, handled: the view takes the result (the
//   run's parts, the triangles' smallest angles, colours), the legend is
//   filled and the summary line made;
// - BM_WindowFirstFrame: the paint event that follows, the 800 x 800 view's
//   first frame;
// - BM_WindowColourMode/m: the user picks colour mode m (0 type, 1 panel
//   part, 2 quality, 3 strut part, 4 utilisation): recolour, legend, and the
//   frame that follows, together.
// No part of the workshop or the structure is built here: the run carries
// them. The target is 50 ms for each.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/dome_view.h"
#include "gui/type_legend.h"
#include "quiet_stdout.h"
#include "run/form.h"
#include "run/processing_run.h"
#include "view/view_text.h"

namespace {

namespace view = sarvel::view;

QApplication& application() {
    static int argc = 1;
    static char name[] = "sarvel_bench";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }();
    (void)offscreen;
    static QApplication app(argc, argv);
    return app;
}

// The run's result as the window receives it, made once.
std::shared_ptr<const sarvel::RunResult> window_result() {
    static const std::shared_ptr<const sarvel::RunResult> made = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("sarvel_bench_window_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        sarvel::FormSnapshot form = sarvel::default_form();
        form.texts[0] = (dir / "dome.obj").string();
        form.texts[1] = std::to_string(200);
        form.texts[2] = std::to_string(200);
        form.texts[9] = std::to_string(0);
        auto result = std::make_shared<sarvel::RunResult>();
        sarvel::RunControl control;
        control.workshop_for_view = true;
        bool ok = false;
        {
            QuietStdout quiet;
            ok = sarvel::run_processing(form, [](const std::string&) {}, result.get(), control);
        }
        std::filesystem::remove_all(dir);
        return ok ? std::shared_ptr<const sarvel::RunResult>(result) : nullptr;
    }();
    return made;
}

struct Window {
    DomeView view;
    LegendTable* legend = make_type_legend(nullptr);
    LegendTable* strut_legend = make_strut_legend(nullptr);
    Window() { view.resize(800, 800); }
    ~Window() {
        delete legend;
        delete strut_legend;
    }
};

// The legend of the view's mode, filled as the window fills it.
void fill_legend(Window& w) {
    if (w.view.colour_mode() == view::ColourMode::strut_part) {
        fill_strut_legend(w.strut_legend, w.view.strut_parts(), w.view.strut_palette());
    } else if (w.view.colour_mode() != view::ColourMode::quality &&
               w.view.colour_mode() != view::ColourMode::utilisation) {
        fill_type_legend(w.legend, w.view.groups(), w.view.palette());
    }
}

void summary_line_of(const sarvel::RunResult& result) {
    const auto& grouping = result.analysis.grouping;
    const auto summary = view::summarize(result.surface.merged.verts, result.surface.edges, grouping.labels.size(),
                                         grouping.group_stats.size(), result.params.z_cut);
    benchmark::DoNotOptimize(view::summary_line(summary));
}

// The application and the result, or none with the benchmark skipped.
std::shared_ptr<const sarvel::RunResult> prepared(benchmark::State& state) {
    application();
    auto result = window_result();
    if (!result) state.SkipWithError("the run failed");
    return result;
}

void BM_WindowRunEnds(benchmark::State& state) {
    const auto result = prepared(state);
    if (!result) return;
    Window w;
    for (auto _ : state) {
        w.view.show_result(result);
        fill_legend(w);
        summary_line_of(*result);
    }
    state.counters["triangles"] = static_cast<double>(result->surface.triangles.size());
    state.counters["types"] = static_cast<double>(w.legend->rowCount());
}

void BM_WindowFirstFrame(benchmark::State& state) {
    const auto result = prepared(state);
    if (!result) return;
    Window w;
    for (auto _ : state) {
        state.PauseTiming();
        w.view.show_result(result);
        state.ResumeTiming();
        benchmark::DoNotOptimize(w.view.grab());
    }
}

void BM_WindowColourMode(benchmark::State& state) {
    const auto result = prepared(state);
    if (!result) return;
    const auto mode = static_cast<view::ColourMode>(state.range(0));
    Window w;
    w.view.show_result(result);
    for (auto _ : state) {
        w.view.set_colour_mode(mode);
        fill_legend(w);
        benchmark::DoNotOptimize(w.view.grab());
        state.PauseTiming();
        w.view.set_colour_mode(view::ColourMode::type);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_WindowRunEnds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowColourMode)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
