#pragma once
// The load cases of a dome: self-weight, snow undrifted and drifted from
// eight directions, and wind from eight directions, each as forces at the
// connectors. Units: metres, kilonewtons.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/point3.h"
#include "fabrication/pack.h"
#include "structure/structure_options.h"
#include "surface/triangles.h"

namespace sarvel {

// The gravity acceleration of the self-weight, m/s².
inline constexpr double GRAVITY = 9.81;

// The directions of drift and wind: every 45°, from 0 (toward +x).
inline constexpr int LOAD_DIRECTIONS = 8;

enum class CaseKind { permanent, snow, drifted_snow, wind };

// One load case: its name ("G", "S", "Su0" … "Su315", "W0" … "W315"), its
// kind, its direction in degrees (the wind or drift blows toward
// (cos θ, sin θ); 0 for G and S) and its force at every connector.
struct LoadCase {
    std::string name;
    CaseKind kind = CaseKind::permanent;
    int direction = 0;
    std::vector<Point3> forces;
};

// A roof triangle as it takes loads: its corners as connectors, its area,
// outward unit normal and centroid, and the share of it that snow reaches
// (seen from above) and that wind reaches (seen along its normal).
struct LoadPanel {
    std::array<std::size_t, 3> corners{};
    std::array<Point3, 3> points{};
    double area = 0.0;
    Point3 normal{};
    Point3 centroid{};
    double snow_share = 1.0;
    double wind_share = 1.0;
};

// Takes the pack, the merged vertices and the outward triangles; gives the
// panels (triangles of zero area left out). A point of a panel is covered for
// snow when a vertical ray up from it meets another panel, and for wind when
// a ray along its normal meets another panel within the panel's longest side:
// where the surface folds over itself only its outer layer takes the load.
// Each share is the uncovered fraction of 36 points spread evenly over the
// panel. Throws std::invalid_argument when a triangle corner is no connector.
// Complexity: about linear in the panels (a plan grid finds the neighbours).
std::vector<LoadPanel> load_panels(const FabricationPack& pack, const std::vector<Point3>& vertices,
                                   const std::vector<TriangleIndices>& triangles);

// Takes the pack; gives for every connector whether it is a support: its z is
// at most the lowest connector's z + 0.001.
std::vector<bool> support_connectors(const FabricationPack& pack);

// Takes the facet slope in degrees; gives the undrifted snow shape
// coefficient: 0.8 up to 30°, 0.8·(60 − α)/30 up to 60°, 0 above.
double snow_shape(double slope_degrees);

// Takes the pack, the merged vertices, the outward triangles and the
// settings; gives the cases G, S, Su0 … Su315, W0 … W315 in this order.
// G: each strut ρ·g·A·L half to each end, the cladding gp·area a third to
// each corner, down. S: sk·μ1(α)·(plan area)·snow share per panel facing up,
// down, a third to each corner. Suθ: μ3 = min(0.2 + 10·f/b, 2) on the
// leeward half along θ and μ3/2 on the windward half, 0 on panels steeper
// than 60° (f the rise of the connectors, b the supports' width along θ and
// the halves split at its middle; the connectors' when the supports have no
// width along θ). Wθ: −qp·c_pe·area·n·(wind share), c_pe linear along the
// wind from c_A at the windward support through c_B at the highest connector
// to c_C at the leeward support, constant across the wind, at the centroid.
// Throws std::invalid_argument as load_panels.
std::vector<LoadCase> structure_cases(const FabricationPack& pack, const std::vector<Point3>& vertices,
                                      const std::vector<TriangleIndices>& triangles,
                                      const StructureSettings& settings);

}  // namespace sarvel
