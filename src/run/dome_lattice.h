#pragma once
// The lattice of a form: its two spiral families and where they meet, as the
// run and its in-memory twin both build it.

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

}  // namespace sarvel
