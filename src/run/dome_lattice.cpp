/*
 * Builds a form's lattice, spirals first and then their crossings; the common-factor test and its
 * two messages need only counts, so they work without a lattice.
 */
#include "run/dome_lattice.h"

#include <numeric>
#include <utility>

namespace sarvel {

DomeLattice dome_lattice(const RunParameters& p, const StopFlag* stop) {
    DomeLattice lattice{generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, 1, p.center_offset),
                        generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, -1, p.center_offset),
                        {}};
    lattice.index_map = find_intersections(lattice.right, lattice.left, p.tol).second;
    // The search takes no flag, so a stop requested during it waits until here.
    check_stop(stop);
    return lattice;
}

// For n = 12, segs = 8 gives 4 (false) and segs = 7 gives 1 (true); segs = 0 gives n itself.
bool lattice_makes_no_triangles(std::int64_t n, std::int64_t segs) { return std::gcd(n, segs) == 1; }

std::string no_triangles_skipped(std::int64_t n, std::int64_t segs) {
    return std::string(NO_TRIANGLES_SKIPPED) + " (n = " + std::to_string(n) + ", segs = " + std::to_string(segs) + ")";
}

// Trusts the caller's counts: the common-factor test is not repeated here.
std::string no_triangles_line(std::int64_t n, std::int64_t segs, std::size_t crossings) {
    return "⚠️ Upozorenje: n = " + std::to_string(n) + " i segs = " + std::to_string(segs) +
           " nemaju zajednički delilac, pa se dve porodice spirala iznad ravni preseka seku u samo " +
           std::to_string(crossings) + " tačaka i štapovi ne čine nijedan trougao; od ovog dizajna nema kupole.";
}

}  // namespace sarvel
