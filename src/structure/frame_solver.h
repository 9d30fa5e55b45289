#pragma once
// The linear solver of a space truss or a 3D frame of Euler–Bernoulli beams:
// static displacements, member end forces and reactions for several load sets
// on one factorisation, and the factor of the first bifurcation under given
// axial forces. Units are whatever the caller keeps consistent.

#include <array>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <vector>

#include "common/point3.h"
#include "common/stop.h"
#include "structure/structure_options.h"

namespace sarvel {

// Bits of FrameModel::held: translations x, y, z, rotations about x, y, z.
inline constexpr unsigned HOLD_TRANSLATIONS = 0b000111u;
inline constexpr unsigned HOLD_ALL = 0b111111u;

// A member between two nodes; its local x runs from nodes[0] to nodes[1], its
// local z is the part of up perpendicular to x, its local y = z × x.
struct FrameMember {
    std::array<std::size_t, 2> nodes{};
    Point3 up{0.0, 0.0, 1.0};
};

// The structure: nodes, members, held degrees of freedom, hub kind and one
// section for every member.
struct FrameModel {
    std::vector<Point3> nodes;
    std::vector<FrameMember> members;
    std::vector<unsigned> held;  // per node, HOLD_* bits (a truss reads the translations only)
    HubKind hubs = HubKind::rigid;
    double spring = 0.0;  // semi-rigid: rotational spring at each member end about each local axis
    double e = 0.0, g = 0.0;     // moduli
    double area = 0.0, iy = 0.0, iz = 0.0, j = 0.0;
};

// A member's forces at its two ends in its local axes: the axial force
// (positive in tension, the same at both ends) and the moments about local x
// (torsion), y and z that the member carries there.
struct MemberForces {
    double n = 0.0;
    std::array<double, 2> mx{}, my{}, mz{};
};

// The response to one load set.
struct StaticSolution {
    std::vector<Point3> translation;  // per node
    std::vector<Point3> rotation;     // per node (zero for a truss)
    std::vector<MemberForces> members;
    Point3 reaction_sum{};            // the forces the supports exert, added up
    std::vector<Point3> reaction;     // per node, the force its support exerts (zero where free)
};

// The supports do not hold the structure: its stiffness matrix is singular.
struct MechanismError : std::runtime_error {
    MechanismError(const std::string& what, std::vector<std::size_t> nodes)
        : std::runtime_error(what), free_nodes(std::move(nodes)) {}
    std::vector<std::size_t> free_nodes;  // a few nodes that move freely, ascending
};

// Takes a member's two end points and its up vector; gives its local x, y and
// z as unit vectors: x from a to b, z the part of up perpendicular to x (when
// up runs along x, of global z, or of global x for a member near vertical),
// y = z × x.
std::array<Point3, 3> member_axes(const Point3& a, const Point3& b, const Point3& up);

// Takes the model and load sets (a force per node each); gives the solution of
// each, on one factorisation of the stiffness matrix with the held degrees of
// freedom removed. Throws MechanismError when that matrix is singular, and
// std::invalid_argument for a member of zero length or a load set of the wrong
// size.
std::vector<StaticSolution> solve_static(const FrameModel& model, const std::vector<std::vector<Point3>>& loads);

// The first bifurcation of the model under the given axial forces.
struct Buckling {
    double factor = std::numeric_limits<double>::infinity();  // infinity when no compression can buckle it
    std::vector<Point3> joint_mode;   // the mode's translation at each node, scaled so that the
                                      // largest translation anywhere (inner points included) is 1
    double joint_share = 1.0;         // largest joint translation / largest translation anywhere
    std::size_t member_of_largest = 0;  // the member whose inner point moves most (when one moves most)
    bool joint = true;                // largest joint translation ≥ half of largest_anywhere
    std::vector<Point3> inner_mode;   // the translation of the inner points of divided members, member
                                      // by member (divisions − 1 each), scaled as joint_mode
};

// Takes the model, the axial force of each member (positive in tension) and
// the number of beam elements to divide each member into (1 or more; a truss
// is never divided); gives the smallest positive λ for which K + λ·K_G is
// singular and its mode. K_G: N/L·(I − e·eᵀ) per truss member; for beams the
// consistent geometric stiffness (6/5·N/L, N/10, 2NL/15, −NL/30 in both
// bending planes, N·(I_y + I_z)/(A·L) in torsion). The eigen-problem is
// solved in the standard form built from K's factorisation. Throws as
// solve_static for a singular K, std::runtime_error when the eigen-solver
// does not converge, and RunStopped when stop is set (it is read at every step
// of the eigen-solver).
Buckling buckling_factor(const FrameModel& model, const std::vector<double>& axial, int divisions,
                         const StopFlag* stop = nullptr);

// Takes the model, the axial forces, the number of beam elements per member
// and a count; gives up to `count` modes of the smallest positive factors,
// ascending, each as buckling_factor gives its one. Throws as buckling_factor.
std::vector<Buckling> buckling_modes(const FrameModel& model, const std::vector<double>& axial, int divisions,
                                     int count, const StopFlag* stop = nullptr);
// Takes the model, several sets of axial forces and the divisions; gives the
// factor and mode of each set as buckling_factor would, on one factorisation
// of K (each eigen-solve starts from the previous set's mode). Throws as
// buckling_factor.
std::vector<Buckling> buckling_factors(const FrameModel& model, const std::vector<std::vector<double>>& axial_sets,
                                       int divisions, const StopFlag* stop = nullptr);

}  // namespace sarvel
