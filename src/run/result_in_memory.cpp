/*
 * Turns a form into a RunResult in one pass: lattice, cut wireframe, surface, grouped triangles
 * and workshop, each step reading what the earlier ones left.
 */
#include "run/result_in_memory.h"

#include <string_view>
#include <utility>

#include "analysis/type_grouping.h"
#include "common/paths.h"
#include "dome/wireframe.h"
#include "run/dome_lattice.h"
#include "run/lattice_limits.h"
#include "surface/obj2stl.h"

namespace sarvel {

RunResult compute_result_in_memory(const FormSnapshot& form, const StopFlag* stop) {
    RunResult result;
    result.params = parse_form(form);
    const RunParameters& p = result.params;
    // Comes before the lattice is built, so one too large for physical memory is refused instead
    // of allocated.
    check_lattice_fits(p.n, p.segs, physical_memory_bytes());
    const DomeLattice lattice = dome_lattice(p, stop);
    result.stl_file = extension_stem(p.filename) + ".stl";
    result.surface = compute_surface(wireframe_cut(lattice.right, lattice.left, lattice.index_map, p.z_cut),
                                     p.filename, [](std::string_view) {}, stop);
    check_stop(stop);
    result.analysis.triangles = surface_float_triangles(result.surface);
    result.analysis.grouping = group_triangles(result.analysis.triangles);
    check_stop(stop);
    // Reads the surface and the analysis, so both must be filled by now.
    attach_workshop(result);
    return result;
}

}  // namespace sarvel
