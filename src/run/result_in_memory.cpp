#include "run/result_in_memory.h"

#include <string_view>
#include <utility>

#include "analysis/type_grouping.h"
#include "common/paths.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "run/lattice_limits.h"
#include "surface/obj2stl.h"

namespace sarvel {

RunResult compute_result_in_memory(const FormSnapshot& form, const StopFlag* stop) {
    RunResult result;
    result.params = parse_form(form);
    const RunParameters& p = result.params;
    check_lattice_fits(p.n, p.segs, physical_memory_bytes());
    const SpiralFamily right = generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, 1, p.center_offset);
    const SpiralFamily left = generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, -1, p.center_offset);
    const IndexMap index_map = find_intersections(right, left, p.tol).second;
    check_stop(stop);
    result.stl_file = extension_stem(p.filename) + ".stl";
    result.surface =
        compute_surface(wireframe_cut(right, left, index_map, p.z_cut), p.filename, [](std::string_view) {}, stop);
    check_stop(stop);
    result.analysis.triangles = surface_float_triangles(result.surface);
    result.analysis.grouping = group_triangles(result.analysis.triangles);
    return result;
}

}  // namespace sarvel
