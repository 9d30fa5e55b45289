#include "run/dome_lattice.h"

#include <utility>

namespace sarvel {

DomeLattice dome_lattice(const RunParameters& p, const StopFlag* stop) {
    DomeLattice lattice{generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, 1, p.center_offset),
                        generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, -1, p.center_offset),
                        {}};
    lattice.index_map = find_intersections(lattice.right, lattice.left, p.tol).second;
    check_stop(stop);
    return lattice;
}

}  // namespace sarvel
