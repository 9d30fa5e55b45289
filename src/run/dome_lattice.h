#pragma once
// The lattice of a form: its two spiral families and where they meet, as the
// run and its in-memory twin both build it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/stop.h"
#include "dome/spirals.h"
#include "run/form.h"

namespace sarvel {

struct DomeLattice {
    SpiralFamily right;  // the families turning one way and the other
    SpiralFamily left;
    IndexMap index_map;  // the numbered intersections
};

// Takes the parsed form and a stop flag or none; gives the spiral families of
// its n, segs, a, b, h and centre offset and their intersections at its
// tolerance. Throws RunStopped when the flag is set after the search.
DomeLattice dome_lattice(const RunParameters& p, const StopFlag* stop);

// Takes n and segs; gives true when they share no common factor. The two
// families then cross only where each spiral begins and ends, and the struts
// between the crossings make no triangle, whatever the dome's size. Constant
// time (Euclid's algorithm).
bool lattice_makes_no_triangles(std::int64_t n, std::int64_t segs);

// The failure of a design of the explorer whose n and segs share no common
// factor, skipped before anything is computed: NO_TRIANGLES_SKIPPED, then
// the two counts.
inline constexpr const char* NO_TRIANGLES_SKIPPED =
    "preskočen: n i segs nemaju zajednički delilac, pa spirale ne čine nijedan trougao";
std::string no_triangles_skipped(std::int64_t n, std::int64_t segs);

// Takes n, segs and the number of crossings above the cut of such a lattice;
// gives the warning line that says why it cannot be a dome.
std::string no_triangles_line(std::int64_t n, std::int64_t segs, std::size_t crossings);

}  // namespace sarvel
