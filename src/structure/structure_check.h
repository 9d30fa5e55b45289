#pragma once
// The structural check of a dome: the static response to every load set, the
// strut utilisations, the deflection under D and the buckling factors.

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/point3.h"
#include "common/stop.h"
#include "fabrication/pack.h"
#include "structure/frame_solver.h"
#include "structure/stability_result.h"
#include "structure/structure_model.h"
#include "structure/structure_options.h"
#include "surface/triangles.h"

namespace sarvel {

// Member buckling reduction χ (pinned ends): N_cr = π²·E_b·I/L² with I the
// smaller of I_y and I_z, λ̄ = √(A·f_c/N_cr), φ = ½·(1 + β·(λ̄ − λ₀) + λ̄²),
// χ = min(1, 1/(φ + √(φ² − λ̄²))). Takes the length in metres.
double buckling_reduction(const Section& section, const Material& material, double length);

// What the check gives for one strut.
struct StrutCheck {
    std::string kind;                // its kind's name, as in the cut list
    std::array<double, 3> n{};       // axial force in K1, K2, K3, kN, positive in tension
    double my = 0.0, mz = 0.0;       // largest |M_y|, |M_z| over K1–K3 and both ends, kNm
    double chi = 1.0;
    double utilisation = 0.0;        // largest over K1–K3
    std::size_t governing = COMB_K1; // the combination that gives it
};

// A buckling factor with the place and kind of its mode.
struct StabilityCheck {
    double factor = std::numeric_limits<double>::infinity();  // infinity: nothing buckles; 0: a mechanism
    bool joint = true;                      // a joint mode (snap-through), else a strut buckling
    std::vector<std::size_t> connectors;    // the connectors that move most, at most three
    std::size_t strut = 0;                  // the strut that buckles, for a strut mode
};

// A largest value and where it is.
struct Extreme {
    double value = 0.0;
    std::size_t where = 0;          // strut or connector
    std::size_t combination = COMB_K1;
};

struct StructureCheck {
    FrameModel frame;
    std::size_t supports = 0;
    std::array<std::vector<Point3>, LOAD_SETS> loads;  // joint forces of every load set, kN
    std::array<Point3, LOAD_SETS> total_load{};
    std::array<Point3, LOAD_SETS> reaction_sum{};
    std::vector<StrutCheck> struts;
    Extreme utilisation, tension, compression, hub_moment;
    Extreme deflection;             // metres under D, at a connector
    double span = 0.0;              // larger of the connectors' extents in x and y
    StabilityCheck stability;       // of the hubs asked for
    StabilityCheck hinged;          // of the pin-jointed truss
    double mass = 0.0;              // struts, kg
    std::vector<Point3> deflected;  // translation of every connector under D, m
    std::optional<NonlinearStability> nonlinear;  // the nonlinear stability check, when asked for
};

// The fasteners of the strut ends against the axial forces.
struct JointCheck {
    double utilisation = std::numeric_limits<double>::quiet_NaN();  // largest |N| / capacity; NaN: not checked
    std::size_t strut = 0;   // where it is largest
    double force = 0.0;      // that strut's largest |N| over the combinations, kN
    double capacity = std::numeric_limits<double>::quiet_NaN();  // of one strut end, kN
};

// Takes a strut's check; gives the largest |N| its ends carry over the
// combinations, kN. O(combinations).
double strut_end_force(const StrutCheck& strut);

// Takes a check and its settings; gives the largest utilisation of a strut
// end's fasteners: the strut's largest axial force over every combination
// against settings.end_capacity (both ends of a strut carry the same force
// and the same fasteners). Not checked (NaN) without a capacity. O(struts).
JointCheck check_joints(const StructureCheck& check, const StructureSettings& settings);

// Takes the pack, the merged vertices, the outward triangles and the
// settings; gives the check. Members of a frame are divided into 4 beam
// elements for the buckling factor only. Throws MechanismError when the
// supports do not hold the structure asked for (a hinged truss that is a
// mechanism under stiffer hubs gives a hinged factor of 0), RunStopped when
// stop is set (read between solves and at every step of the eigen-solver), and std::runtime_error when an eigen-solve
// does not converge.
StructureCheck check_structure(const FabricationPack& pack, const std::vector<Point3>& vertices,
                               const std::vector<TriangleIndices>& triangles, const StructureSettings& settings,
                               const StopFlag* stop = nullptr);

}  // namespace sarvel
