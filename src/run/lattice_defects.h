#pragma once
// What keeps a lattice from being a whole dome although it has triangles:
// struts that lie in no triangle (no panel covers them) and connectors where
// only two struts meet. The fabrication and structural stages warn of them.

#include <cstddef>
#include <string>

#include "surface/obj2stl.h"

namespace sarvel {

struct LatticeDefects {
    std::size_t loose_struts = 0;          // struts in no triangle
    std::size_t two_strut_connectors = 0;  // vertices with exactly two struts
};

// Takes a computed surface; counts its distinct struts (an edge two lattice
// lines ran along counts once, an edge from a vertex to itself not at all)
// that lie in none of its triangles, and its vertices with exactly two
// distinct struts. Time O(E log E + T) for E edges and T triangles.
LatticeDefects lattice_defects(const SurfaceResult& surface);

// The warning line for defects, or an empty text when there are none.
std::string lattice_defects_line(const LatticeDefects& defects);

}  // namespace sarvel
