/*
 * Turns one form into the dome's files and an in-memory result by calling the stages in a fixed
 * order. Stages are linked partly by objects and partly by paths: the wireframe's path goes on to
 * the PLY, STL and DXF conversions, and the STL's path to the analysis. An exception from a stage
 * skips the rest and becomes one log line and a false return.
 */
#include "app/processing_run.h"

#include <exception>
#include <new>
#include <utility>

#include "app/lattice_limits.h"
#include "common/paths.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "fabrication/fabrication.h"
#include "lines/lines.h"
#include "tubes/tubes.h"

namespace sarvel {

bool run_processing(const FormSnapshot& form, const LogSink& log, RunResult* result) {
    try {
        const RunParameters p = parse_form(form);
        log("🔄 Generisanje spiralne kupole...");
        // Has to precede the spirals, the first step that builds data from n and segs.
        check_lattice_fits(p.n, p.segs, physical_memory_bytes());

        const SpiralFamily spirals_right =
            generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, 1, p.center_offset);
        const SpiralFamily spirals_left =
            generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, -1, p.center_offset);
        // The index map belongs to this pair in this order, so the wireframe call must also get
        // right before left.
        const IndexMap index_map = find_intersections(spirals_right, spirals_left, p.tol).second;
        generate_wireframe_from_intersections_cut(p.filename, spirals_right, spirals_left, index_map, p.z_cut);
        log("✅ Sačuvan: " + p.filename);

        obj2ply_main_function(p.filename, p.color_index);
        log("✅ obj2ply Sačuvan: ply");

        const std::string stl_file = extension_stem(p.filename) + ".stl";
        SurfaceResult surface = obj2stl_main_function(p.filename, stl_file);
        log("✅ obj2stl Sačuvan: stl");

        AnalysisResult analysis = statL_main_function(stl_file);
        log("✅ statL Sačuvan: _labeled.dxf i csv");

        obj2dxf_main_function(p.filename);
        log("✅ obj2dxf Sačuvan: dxf");

        // The surface and analysis are moved from here on; later steps must read them through
        // computed.
        RunResult computed{p, stl_file, std::move(surface), std::move(analysis)};
        // The extra outputs the form asked for, each from what the run computed.
        if (p.fabrication) {
            fabrication_main_function(computed.surface, computed.analysis,
                                      {p.filename, p.z_cut, p.length_tol, p.angle_tol}, log);
        }

        log("✅ Gotovo!");
        if (result) *result = std::move(computed);
        return true;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so this handler must stay ahead of the general
        // one.
        log("❌ Greška: nema dovoljno memorije za ovu rešetku");
    } catch (const std::exception& e) {
        log(std::string("❌ Greška: ") + e.what());
    } catch (...) {
        log("❌ Greška: nepoznata greška");
    }
    return false;
}

}  // namespace sarvel
