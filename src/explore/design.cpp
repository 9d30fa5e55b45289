/*
 * Evaluates one dome design in memory and reduces it to a fixed set of figures. Both entry points
 * share build_model, which checks the form and computes the surface and its triangle types.
 * evaluate_design goes on to the fabrication pack, its summary and the optional structural checks,
 * and turns failures into an outcome, while design_preview returns the model itself and lets
 * exceptions through.
 */
#include "explore/design.h"

#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "fabrication/pack.h"
#include "fabrication/summary.h"
#include "run/dome_lattice.h"
#include "run/result_in_memory.h"
#include "structure/nonlinear_stability.h"
#include "structure/structure_check.h"

namespace sarvel {
namespace {

// What a run of the form computes, with its tolerances read and checked,
// worked out in memory; throws as a run fails, and for a surface without a
// triangle.
RunResult build_model(const FormSnapshot& form, const StopFlag* stop) {
    // Works on a copy, because the flag set next must not reach the caller's form.
    FormSnapshot checked = form;
    checked.extras.fabrication = true;  // the tolerances are read and checked
    const RunParameters p = parse_form(checked);
    // Spirals of coprime counts make no triangle: nothing to compute.
    if (lattice_makes_no_triangles(p.n, p.segs)) throw std::invalid_argument(no_triangles_skipped(p.n, p.segs));
    RunResult model = compute_result_in_memory(checked, stop);
    // Covers a surface that ends up empty although the counts passed the test above.
    if (model.surface.triangles.empty()) throw std::invalid_argument("nema nijednog trougla");
    return model;
}

DesignFigures compute_figures(const FormSnapshot& form, const StopFlag* stop) {
    // model must outlive the references taken below, which all point into it.
    const RunResult model = build_model(form, stop);
    const RunParameters& p = model.params;
    const SurfaceResult& surface = model.surface;
    const TriangleGrouping& grouping = model.analysis.grouping;
    const PartOptions& o = p.parts;
    const FabricationPack pack =
        build_fabrication_pack(surface.merged.verts, surface.edges, surface.triangles, o.length_tol, o.angle_tol);
    const FabricationSummary s = summarize_fabrication(pack, grouping, p.z_cut, o.length_tol, o.angle_tol);

    DesignFigures f;
    f[Figure::triangles] = static_cast<double>(s.panels);
    f[Figure::triangle_types] = static_cast<double>(s.panel_types);
    f[Figure::struts] = static_cast<double>(s.struts);
    f[Figure::strut_kinds] = static_cast<double>(s.strut_kinds);
    f[Figure::connectors] = static_cast<double>(s.connectors);
    f[Figure::connector_kinds] = static_cast<double>(s.connector_kinds);
    f[Figure::smallest_angle] = s.smallest_triangle_angle;
    f[Figure::shortest_strut] = s.shortest_strut;
    f[Figure::longest_strut] = s.longest_strut;
    f[Figure::height] = s.height;
    f[Figure::footprint_x] = s.x_max - s.x_min;
    f[Figure::footprint_y] = s.y_max - s.y_min;
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Figures start at zero, which would read as a real result, so the four are marked as not
    // given until a check fills them.
    f[Figure::utilisation] = f[Figure::buckling_factor] = f[Figure::mass] = f[Figure::stability_limit] = none;
    if (p.structure) {
        const StructureCheck check =
            check_structure(pack, surface.merged.verts, surface.triangles, p.structure_settings, stop);
        f[Figure::utilisation] = check.utilisation.value;
        f[Figure::buckling_factor] = check.stability.factor;
        f[Figure::mass] = check.mass;
        // Nested because this check works from the structural one: with stability enabled but
        // structure off, the limit stays not a number.
        if (p.stability.enabled) {
            StabilityRequest request = p.stability;
            // Switched off on a copy, since only lambda is read here.
            request.search_spring = false;
            f[Figure::stability_limit] = check_nonlinear_stability(check, request, stop).lambda;
        }
    }
    return f;
}

}  // namespace

DesignOutcome evaluate_design(const FormSnapshot& form, const StopFlag* stop) {
    try {
        return {true, {}, compute_figures(form, stop)};
    } catch (const RunStopped&) {
        // Passed on, so a stopped sweep is not recorded as a failed design.
        throw;
    } catch (const std::bad_alloc&) {
        // This handler must precede the general one, since std::bad_alloc is itself a
        // std::exception. The figures of a failed outcome are zeros, not NaN, so ok has to be read
        // first.
        return {false, "nema dovoljno memorije za ovu rešetku", {}};
    } catch (const std::exception& e) {
        return {false, e.what(), {}};
    }
}

std::shared_ptr<const RunResult> design_preview(const FormSnapshot& form, const StopFlag* stop) {
    return std::make_shared<const RunResult>(build_model(form, stop));
}

}  // namespace sarvel
