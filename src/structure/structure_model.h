#pragma once
// The structure of a dome: the fabrication pack's connectors as joints, its
// struts as members, the supports, and the four load cases as forces at the
// joints. Units: metres, kilonewtons (moduli in kN/m²).

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/point3.h"
#include "fabrication/pack.h"
#include "structure/frame_solver.h"
#include "structure/structure_options.h"
#include "surface/triangles.h"

namespace sarvel {

// The load cases and the combinations, in this order everywhere.
enum LoadSet : std::size_t { CASE_G, CASE_S, CASE_S_HALF, CASE_W, COMB_K1, COMB_K2, COMB_K3, COMB_D, LOAD_SETS };

// Takes a load set; gives its name: "G", "S", "S½", "W", "K1", "K2", "K3", "D".
std::string load_set_name(std::size_t set);

// The gravity acceleration of the self-weight, m/s².
inline constexpr double GRAVITY = 9.81;

// Takes the pack and the settings; gives the frame: a node per connector at
// its position, a member per strut from its first to its second connector
// with up the mean of the two connectors' axes, every connector whose z is at
// most the lowest connector's z + 0.001 held (three translations, or all six
// for fixed supports), E and G in kN/m², the section in m.
FrameModel structure_frame(const FabricationPack& pack, const StructureSettings& settings);

// Takes the pack, the merged vertices, the outward triangles (merged vertex
// indices) and the settings; gives the joint forces of G, S, S½ and W, then
// of K1 = 1.35 G + 1.5 S, K2 = 1.35 G + 1.5 S½, K3 = G + 1.5 W and D = G + S,
// indexed by LoadSet. G: each strut ρ·g·A·L (kN) half to each end, and the
// cladding gp·area a third to each corner, along −z. S: each triangle with
// outward normal n_z > 0 takes 0.8·sk·area·n_z, a third to each corner,
// along −z; S½ halves it on triangles whose centroid x is below the middle of
// the connectors' x extent. W: cos θ = −n_x, c_p = 0.8·cos θ where positive,
// else −0.5; the triangle takes −qp·c_p·area·n. Throws std::invalid_argument
// when a triangle corner is no connector.
std::array<std::vector<Point3>, LOAD_SETS> structure_loads(const FabricationPack& pack,
                                                           const std::vector<Point3>& vertices,
                                                           const std::vector<TriangleIndices>& triangles,
                                                           const StructureSettings& settings);

}  // namespace sarvel
