// The view on the n = segs = 200, z_cut 0 dome (17,864 triangles), seen from
// three quarters and fitted to an 800 x 800 image: one whole frame (projection,
// shading, depth order and painting with QPainter into an image), its parts,
// a wireframe frame, a strut part frame with and without the struts' depth
// order, and one pick on the frame, at the image centre and beside the dome (a miss
// tests every triangle).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/dome_view.h"
#include "run/form.h"
#include "run/panel_groups.h"
#include "run/processing_run.h"
#include "quiet_stdout.h"
#include "view/frame.h"

namespace {

namespace view = sarvel::view;

struct Scene {
    sarvel::RunResult result;
    std::vector<sarvel::Rgb> palette;
    view::Camera camera;
    view::Viewport viewport{800, 800};
    bool ok = false;
};

// The dome is made once, by the processing run, and shared by the benchmarks.
const Scene& scene() {
    static const std::unique_ptr<Scene> made = [] {
        auto s = std::make_unique<Scene>();
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("sarvel_bench_view_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        sarvel::FormSnapshot form = sarvel::default_form();
        form.texts[0] = (dir / "dome.obj").string();
        const std::int64_t n = 200;
        form.texts[1] = std::to_string(n);
        form.texts[2] = std::to_string(n);
        form.texts[9] = std::to_string(0);  // z_cut 0: every level survives
        {
            QuietStdout quiet;
            sarvel::RunControl control;
            control.workshop_for_view = true;  // the strut part mode shows the workshop's parts
            s->ok = sarvel::run_processing(form, [](const std::string&) {}, &s->result, control);
        }
        std::filesystem::remove_all(dir);
        s->palette = view::type_palette(s->result.analysis.grouping.labels);
        s->camera = view::fit(view::preset_camera(view::Preset::three_quarter), s->viewport,
                              s->result.surface.merged.verts, 12);
        return s;
    }();
    return *made;
}

std::vector<view::DrawTriangle> frame_of(const Scene& s) {
    return view::depth_sorted_triangles(s.camera, s.viewport, s.result.surface.merged.verts,
                                        s.result.surface.triangles);
}

void set_counters(benchmark::State& state, const Scene& s) {
    state.counters["triangles"] = static_cast<double>(s.result.surface.triangles.size());
    if (!s.ok) state.SkipWithError("the run failed");
}

void BM_ViewFrame(benchmark::State& state) {
    const Scene& s = scene();
    QImage image(800, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        const auto frame = frame_of(s);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(236, 238, 242));
        paint_triangles(painter, frame, s.result.analysis.grouping.labels, s.palette, {});
    }
    set_counters(state, s);
}

void BM_ViewDepthOrder(benchmark::State& state) {
    const Scene& s = scene();
    for (auto _ : state) benchmark::DoNotOptimize(frame_of(s));
    set_counters(state, s);
}

void BM_ViewPaint(benchmark::State& state) {
    const Scene& s = scene();
    const auto frame = frame_of(s);
    QImage image(800, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(236, 238, 242));
        paint_triangles(painter, frame, s.result.analysis.grouping.labels, s.palette, {});
    }
    set_counters(state, s);
}

// One wireframe frame, as a drag redraws it: the edges' depth order and their
// painting in batches.
void BM_ViewWireframeFrame(benchmark::State& state) {
    const Scene& s = scene();
    QImage image(800, 800, QImage::Format_RGB32);
    const auto& wire = s.result.surface.wireframe;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(236, 238, 242));
        paint_edges(painter, view::depth_sorted_edges(s.camera, s.viewport, wire.vertices, wire.edges));
    }
    state.counters["edges"] = static_cast<double>(wire.edges.size());
    set_counters(state, s);
}

// The strut part mode: a frame while the camera moves (the struts' projection
// and depth order, then their painting) and a repaint with the camera still,
// which paints the kept order. Both run on the window's main thread.
void BM_ViewStrutFrame(benchmark::State& state) {
    const Scene& s = scene();
    const sarvel::StrutPartLines lines = sarvel::workshop_groups(s.result).struts;
    const std::vector<sarvel::Rgb> colours(lines.ends.size(), sarvel::Rgb{40, 90, 170});
    const auto sorted = [&] {
        return view::depth_sorted_struts(s.camera, s.viewport, s.result.surface.merged.verts, lines.ends);
    };
    const auto kept = sorted();
    QImage image(800, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(236, 238, 242));
        if (state.range(0) == 0) {
            paint_struts(painter, sorted(), colours);
        } else {
            paint_struts(painter, kept, colours);
        }
    }
    state.counters["struts"] = static_cast<double>(lines.ends.size());
    set_counters(state, s);
}

void BM_ViewPick(benchmark::State& state) {
    const Scene& s = scene();
    const auto frame = frame_of(s);
    const double x = state.range(0) == 0 ? 400.5 : 0.5;
    const double y = state.range(0) == 0 ? 400.5 : 0.5;
    for (auto _ : state) benchmark::DoNotOptimize(view::pick(frame, x, y));
    set_counters(state, s);
}

}  // namespace

BENCHMARK(BM_ViewFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewWireframeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewDepthOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewStrutFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewPick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
