#pragma once
// The structural check of a dome: the static response to every load case and
// combination, the strut utilisations, the reactions per support, the
// deflection against its limit and the buckling factor of every ultimate
// combination.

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
#include "structure/structure_combinations.h"
#include "structure/structure_loads.h"
#include "structure/structure_model.h"
#include "structure/structure_options.h"
#include "surface/triangles.h"

namespace sarvel {

// Member buckling reduction χ (pinned ends) about the axis of second moment
// i: N_cr = π²·E_b·i/L², λ̄ = √(A·f_c,k/N_cr), φ = ½·(1 + β·(λ̄ − λ₀) + λ̄²),
// χ = min(1, 1/(φ + √(φ² − λ̄²))) with β of imperfection_factor. Takes the
// length in metres.
double buckling_reduction(const Section& section, const Material& material, double length, double i);

// The same about the weaker axis (i the smaller of I_y and I_z).
double buckling_reduction(const Section& section, const Material& material, double length);

// The moment amplifier of a combination with buckling factor λ: 1/(1 − 1/λ)
// when 1 < λ < 10, 1 when λ ≥ 10, infinity when λ ≤ 1.
double moment_amplifier(double lambda);

// What the check gives for one strut.
struct StrutCheck {
    std::string kind;                // its kind's name, as in the cut list
    double n_min = 0.0, n_max = 0.0; // axial force over the ultimate combinations, kN, positive in tension
    double my = 0.0, mz = 0.0;       // largest amplified |M_y|, |M_z| over them and both ends, kNm
    double chi = 1.0;                // about the weaker axis
    double chi_y = 1.0, chi_z = 1.0;
    double utilisation = 0.0;        // largest over the ultimate combinations
    std::size_t governing = 0;       // the combination that gives it
};

// A buckling factor with the place and kind of its mode.
struct StabilityCheck {
    double factor = std::numeric_limits<double>::infinity();  // infinity: nothing buckles; 0: a mechanism
    bool joint = true;                      // a joint mode (snap-through), else a strut buckling
    std::vector<std::size_t> connectors;    // the connectors that move most, at most three
    std::size_t strut = 0;                  // the strut that buckles, for a strut mode
    std::size_t combination = 0;            // the combination
    std::vector<Point3> mode;               // the mode's translation at every connector (largest anywhere 1)
};

// A largest value and where it is.
struct Extreme {
    double value = 0.0;
    std::size_t where = 0;          // strut or connector
    std::size_t combination = 0;
};

// One combination's results.
struct CombinationCheck {
    Combination combination;
    Point3 total_load{}, reaction_sum{};
    StabilityCheck stability;       // ultimate combinations only
    StabilityCheck hinged;          // the same of the pin-jointed truss
    double amplifier = 1.0;         // of its moments (ultimate)
    Extreme utilisation;            // ultimate
    Extreme deflection;             // characteristic: final deflection (with creep), m
};

// One support's design reactions over the ultimate combinations: the force
// its support exerts on the dome.
struct SupportReaction {
    std::size_t connector = 0;
    double down = 0.0;        // largest upward support force (the dome pressing down), kN
    double up = 0.0;          // largest downward support force (the dome lifting), kN
    double horizontal = 0.0;  // largest horizontal force, kN
    double ring = 0.0;        // largest tension of a base ring that ties the supports, kN
    std::size_t down_combination = 0, up_combination = 0;
};

struct StructureCheck {
    FrameModel frame;
    FrameModel stability_frame;     // the frame for stability: timber's E and G divided by its γ_M
    std::size_t supports = 0;
    std::vector<LoadCase> cases;
    std::vector<Point3> case_total, case_reaction_sum;  // per case
    std::vector<CombinationCheck> combinations;
    std::vector<StrutCheck> struts;
    std::vector<SupportReaction> reactions;
    Extreme utilisation, tension, compression, hub_moment;
    Extreme deflection;             // final deflection at a connector, m, characteristic combinations
    Extreme uplift;                 // largest uplift at a support, kN
    double span = 0.0;              // larger of the connectors' extents in x and y
    double deflection_limit = 0.0;  // span / the settings' limit, m
    StabilityCheck stability;       // smallest over the ultimate combinations, hubs asked for
    StabilityCheck hinged;          // the same of the pin-jointed truss
    double mass = 0.0;              // struts, kg
    std::vector<Point3> deflected;  // final deflection of every connector in the governing combination, m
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
// end's fasteners: the strut's largest axial force over the ultimate
// combinations against settings.end_capacity (both ends of a strut carry the same force
// and the same fasteners). Not checked (NaN) without a capacity. O(struts).
JointCheck check_joints(const StructureCheck& check, const StructureSettings& settings);

// Takes the check and a combination's index; gives its name ("?" past the end).
std::string combination_name(const StructureCheck& check, std::size_t index);

// Takes the check and a combination's name; gives its index. Throws
// std::invalid_argument for a name it does not hold.
std::size_t combination_index(const StructureCheck& check, const std::string& name);

// Takes the check and a combination's name; gives its force at every
// connector, kN. Throws as combination_index.
std::vector<Point3> combination_loads(const StructureCheck& check, const std::string& name);

// Takes a number; gives its shortest text without a forced decimal point
// (300, 4.2), for limits and targets in the check's texts.
std::string plain_number(double x);

// Said wherever the check's result is shown.
inline constexpr const char* NOT_AN_ENGINEERS_DESIGN = "ovo nije projekat inženjera";

// Takes the check and the settings; gives its verdict in plain words:
// "zadovoljava" or "ne zadovoljava" and why (the largest utilisation against
// 1, the smallest λ against the stability target, the deflection against its
// limit), ending in NOT_AN_ENGINEERS_DESIGN.
std::string structure_verdict(const StructureCheck& check, const StructureSettings& settings);

// Takes the pack, the merged vertices, the outward triangles and the
// settings; gives the check. Statics on the mean stiffness; the buckling
// factors on the stiffness for stability (stability_frame), members of a
// frame divided into 4 beam elements. Throws MechanismError when the supports
// do not hold the structure asked for (a hinged truss that is a mechanism
// under stiffer hubs gives a hinged factor of 0), std::invalid_argument naming
// the option and the case when a load is not finite (std::runtime_error for
// another result that is not), RunStopped when stop is set (read between
// solves and at every step of the eigen-solver), and std::runtime_error when
// an eigen-solve does not converge.
StructureCheck check_structure(const FabricationPack& pack, const std::vector<Point3>& vertices,
                               const std::vector<TriangleIndices>& triangles, const StructureSettings& settings,
                               const StopFlag* stop = nullptr);

}  // namespace sarvel
