#include "run/processing_run.h"

#include <exception>
#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>
#include <optional>
#include <utility>

#include "analysis/gltf_model.h"
#include "run/book_stage.h"
#include "run/design_file.h"
#include "run/dome_lattice.h"
#include "run/lattice_defects.h"
#include "run/lattice_limits.h"
#include "run/parallel_stages.h"
#include "run/stale_files.h"
#include "common/output_lock.h"
#include "common/paths.h"
#include "dome/wireframe.h"
#include "fabrication/fabrication.h"
#include "fabrication/workshop.h"
#include "structure/structure.h"
#include "lines/lines.h"
#include "tubes/tube_ply.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sarvel {
namespace {

// A run allocates and frees buffers of tens of megabytes stage after stage;
// glibc keeps the freed pages of its heap with the process unless asked to
// give them back. Asked after each stage, the next stage starts from what the
// run still holds (at n = segs = 400 that is some 50 MiB less resident).
void give_back_freed_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Announces, runs and logs the stages of one run in order (a stage that logs
// its own lines has no line of its end), and collects the files they wrote;
// a stop asked for before a stage ends the run there.
struct StageRunner {
    const RunControl& control;
    const LogSink& log;
    int count = 0;
    int stage = 0;
    std::vector<std::string> written;

    template <class Work>
    void run(const char* name, const Work& work, const std::string& done_line,
             const std::vector<std::string>& files) {
        check_stop(control.stop);
        if (control.progress) control.progress({stage, count, false, name});
        work();
        give_back_freed_memory();
        for (const std::string& f : files) written.push_back(std::filesystem::absolute(f).string());
        if (!done_line.empty()) log(done_line);
        if (control.progress) control.progress({stage, count, true, name});
        ++stage;
    }
};

// The lattice and its OBJ file.
void make_dome(const RunParameters& p, const LogSink& log, const StopFlag* stop) {
    const DomeLattice lattice = dome_lattice(p, stop);
    const ObjWireframe wireframe = wireframe_cut(lattice.right, lattice.left, lattice.index_map, p.z_cut);
    // Said before the first file is written: the run goes on and fails where
    // the triangles are first needed.
    if (lattice_makes_no_triangles(p.n, p.segs)) log(no_triangles_line(p.n, p.segs, wireframe.vertices.size()));
    save_wireframe_obj(p.filename, wireframe, stop);
}

// The four stages that read the OBJ file: tubes, surface, its analysis and
// the line drawing. The tube model is worked out beside the other three,
// which run in turn on a second thread (three side by side would hold the
// memory of all at once), the short line drawing first. Each stage writes
// into a hold, and the runner releases them in the stages' order (console
// lines printed, files put in place, then the log line), each only after the
// ones before it succeeded; so a failure leaves the files of every later stage
// as they were, as when the stages run in turn. Fills surface and analysis.
void run_file_stages(const RunParameters& p, const std::string& stl_file, StageRunner& runner,
                     SurfaceResult& surface, AnalysisResult& analysis) {
    const StatLPaths analysis_files = statl_paths(stl_file);
    enum : std::size_t { tubes, surface_stl, types, lines, side_stages };
    ParallelStages side(side_stages);
    start_thread(side, [&] {
        run_held_stage(side, tubes, [&](OutputHold& hold, const StopFlag* stop) {
            obj2ply_main_function(p.filename, p.color_index, stop, &hold);
        });
    });
    start_thread(side, [&] {
        run_held_stage(side, lines, [&](OutputHold& hold, const StopFlag* stop) {
            obj2dxf_main_function(p.filename, stop, &hold);
        });
        const bool surface_done = run_held_stage(side, surface_stl, [&](OutputHold& hold, const StopFlag* stop) {
            surface = obj2stl_main_function(p.filename, stl_file, stop, &hold);
        });
        if (!surface_done) return;
        // The analysis takes the STL's facets from memory: the file is not in
        // place until the stages before it are released.
        run_held_stage(side, types, [&](OutputHold& hold, const StopFlag* stop) {
            analysis = analyse_surface_triangles(surface_float_triangles(surface), stl_file, stop, &hold);
        });
    });

    const StopFlag* stop = runner.control.stop;
    runner.run("cevi (PLY)", [&] { release_stage(side, tubes, stop); }, "✅ obj2ply Sačuvan: ply",
               {tube_ply_path(p.filename)});
    runner.run("površina (STL)", [&] { release_stage(side, surface_stl, stop); }, "✅ obj2stl Sačuvan: stl",
               {stl_file});
    runner.run("tipovi trouglova", [&] { release_stage(side, types, stop); }, "✅ statL Sačuvan: _labeled.dxf i csv",
               {analysis_files.csv_path, analysis_files.stl_labeled, analysis_files.ply_path,
                analysis_files.dxf_path});
    runner.run("linije (DXF)", [&] { release_stage(side, lines, stop); }, "✅ obj2dxf Sačuvan: dxf",
               {line_dxf_path(p.filename)});
}

// The material plan and the build book, after every other output: the book
// shows the structural check when it ran.
void run_book(const RunParameters& p, const std::string& design_json, const RunResult& computed,
              StageRunner& runner) {
    const PlanPaths paths = plan_paths(p.filename);
    std::optional<BookMaterial> material;
    runner.run(
        "plan materijala",
        [&] {
            material = book_material(*computed.workshop, p.plan_settings, runner.control.stop, runner.log);
            write_plan_files(material->plan, paths, runner.log);
        },
        "", {paths.plan_json, paths.nest_dxf});
    runner.run(
        "knjiga (PDF)",
        [&] {
            if (!runner.control.write_book) throw std::runtime_error("knjiga za gradnju se ovde ne može nacrtati");
            const BookContent content{p,
                                      design_json,
                                      computed.surface,
                                      computed.analysis,
                                      *material,
                                      computed.structure ? &*computed.structure : nullptr,
                                      runner.control.stop};
            runner.control.write_book(content, paths.book_pdf);
            runner.log("✅ Sačuvan: " + paths.book_pdf);
        },
        "", {paths.book_pdf});
}

// The extra outputs the form asked for, each from what the run computed.
void run_extra_outputs(const RunParameters& p, const std::string& design_json, RunResult& computed,
                       StageRunner& runner) {
    // Both stages say first when the lattice is not a whole dome.
    const std::string defects = p.fabrication || p.structure ? lattice_defects_line(lattice_defects(computed.surface))
                                                              : std::string();
    const auto warn_defects = [&] {
        if (!defects.empty()) runner.log(defects);
    };
    if (p.fabrication) {
        const std::vector<std::string> files =
            fabrication_files(fabrication_paths(p.filename), computed.workshop->options.parts.system);
        runner.run(
            "izrada",
            [&] {
                warn_defects();
                write_fabrication_files(*computed.workshop, p.filename, runner.log);
            },
            "", files);
    }
    if (p.gltf) {
        const std::string glb_path = gltf_model_path(p.filename);
        runner.run("glTF model", [&] { export_gltf_model(glb_path, computed.analysis, computed.surface.wireframe); },
                   "✅ glTF Sačuvan: glb", {glb_path});
    }
    if (p.structure) {
        const StructurePaths paths = structure_paths(p.filename);
        runner.run(
            "statička provera",
            [&] {
                warn_defects();
                computed.structure = structure_main_function(
                    computed.surface,
                    {p.filename, p.structure_settings, p.parts.length_tol, p.parts.angle_tol, p.stability},
                    runner.log, runner.control.stop, nullptr, &computed.workshop->pack);
            },
            "", p.stability.enabled ? std::vector<std::string>{paths.csv, paths.json, paths.inp, paths.stability_inp}
                                    : std::vector<std::string>{paths.csv, paths.json, paths.inp});
    }
    if (p.book) run_book(p, design_json, computed, runner);
}

}  // namespace

WorkshopOptions run_workshop_options(const RunParameters& p) {
    return {p.parts, p.z_cut};
}

void attach_workshop(RunResult& result) {
    const RunParameters& p = result.params;
    try {
        result.workshop = std::make_shared<const Workshop>(
            build_workshop(result.surface, result.analysis.grouping, run_workshop_options(p)));
    } catch (const std::invalid_argument& e) {
        if (p.fabrication || p.structure || p.book) throw;
        result.workshop_error = e.what();
    } catch (const std::out_of_range& e) {
        if (p.fabrication || p.structure || p.book) throw;
        result.workshop_error = e.what();
    }
}

bool run_processing(const FormSnapshot& form, const LogSink& log, RunResult* result, const RunControl& control) {
    try {
        const RunParameters p = parse_form(form);
        check_other_designs(p);
        log("🔄 Generisanje spiralne kupole...");
        check_lattice_fits(p.n, p.segs, physical_memory_bytes(), run_bytes_per_point(p.fabrication, p.gltf));
        std::int64_t needed = estimate_output_bytes(p.n, p.segs);
        if (p.book && __builtin_add_overflow(needed, estimate_book_bytes(p.n, p.segs), &needed)) {
            needed = std::numeric_limits<std::int64_t>::max();
        }
        check_output_fits(needed, control.free_space ? control.free_space(p.filename) : free_space_bytes(p.filename),
                          p.filename);
        // The book's options that depend on the design fail here, before any file.
        if (p.book) check_book_fits(p, control.stop);
        // One run at a time writes these files; a stop while waiting ends here.
        const OutputLock lock = lock_output(p.filename + ".lock", control.wait_for_other_run, control.stop,
                                            [&] { log(RUN_WAITING_LINE); });

        StageRunner runner{control, log,
                           5 + (p.fabrication ? 1 : 0) + (p.gltf ? 1 : 0) + (p.structure ? 1 : 0) + (p.book ? 2 : 0),
                           0, {}};
        runner.run("kupola (OBJ)", [&] { make_dome(p, log, control.stop); }, "✅ Sačuvan: " + p.filename, {p.filename});
        const std::string stl_file = extension_stem(p.filename) + ".stl";
        RunResult computed{p, stl_file, {}, {}, {}, {}, {}, {}};
        run_file_stages(p, stl_file, runner, computed.surface, computed.analysis);
        if (p.fabrication || p.structure || p.book || control.workshop_for_view) {
            check_stop(control.stop);
            attach_workshop(computed);
        }
        run_extra_outputs(p, p.book ? design_text(form) : std::string(), computed, runner);

        log("✅ Gotovo!");
        computed.written_files = std::move(runner.written);
        if (result) *result = std::move(computed);
        return true;
    } catch (const RunStopped&) {
        log(RUN_STOPPED_LINE);
    } catch (const std::bad_alloc&) {
        log("❌ Greška: nema dovoljno memorije za ovu rešetku");
    } catch (const std::exception& e) {
        log(std::string("❌ Greška: ") + e.what());
    } catch (...) {
        log("❌ Greška: nepoznata greška");
    }
    return false;
}

}  // namespace sarvel
