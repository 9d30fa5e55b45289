#include "explore/design.h"

#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include "analysis/type_grouping.h"
#include "run/lattice_limits.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "fabrication/pack.h"
#include "fabrication/summary.h"
#include "surface/obj2stl.h"

namespace sarvel {
namespace {

DesignFigures compute_figures(const FormSnapshot& form, const StopFlag* stop) {
    FormSnapshot checked = form;
    checked.extras.fabrication = true;  // the tolerances are read and checked
    const RunParameters p = parse_form(checked);
    check_lattice_fits(p.n, p.segs, physical_memory_bytes());

    const SpiralFamily right = generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, 1, p.center_offset);
    const SpiralFamily left = generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, -1, p.center_offset);
    const IndexMap index_map = find_intersections(right, left, p.tol).second;
    check_stop(stop);
    const SurfaceResult surface =
        compute_surface(wireframe_cut(right, left, index_map, p.z_cut), p.filename, [](std::string_view) {}, stop);
    if (surface.triangles.empty()) throw std::invalid_argument("nema nijednog trougla");

    const TriangleGrouping grouping = group_triangles(surface_float_triangles(surface));
    check_stop(stop);
    const FabricationPack pack =
        build_fabrication_pack(surface.merged.verts, surface.edges, surface.triangles, p.length_tol, p.angle_tol);
    const FabricationSummary s = summarize_fabrication(pack, grouping, p.z_cut, p.length_tol, p.angle_tol);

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
    return f;
}

}  // namespace

DesignOutcome evaluate_design(const FormSnapshot& form, const StopFlag* stop) {
    try {
        return {true, {}, compute_figures(form, stop)};
    } catch (const RunStopped&) {
        throw;
    } catch (const std::bad_alloc&) {
        return {false, "nema dovoljno memorije za ovu rešetku", {}};
    } catch (const std::exception& e) {
        return {false, e.what(), {}};
    }
}

}  // namespace sarvel
