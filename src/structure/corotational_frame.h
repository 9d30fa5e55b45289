#pragma once
// The geometrically nonlinear frame: co-rotational beams with second-order
// local terms, co-rotational bars for pin-jointed trusses, and rotational
// springs that join a member end to its semi-rigid hub. The state is the
// current displacement of every point and the rotation of every triad; the
// internal forces are the gradient of the strain energy and the tangent its
// Hessian, both in increments of displacement and of spin (δR = exp(δω)·R),
// so the tangent is symmetric. Only the structure room's .cpp files include
// this header (it carries Eigen).

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <array>
#include <vector>

#include "structure/frame_solver.h"

namespace sarvel::corotational {

// One element: a beam, a bar or a hub spring, with the bases of the
// degrees of freedom of its two ends (translation x and rotation w; -1 when
// absent) and, for a beam, its length and initial local axes.
struct Element {
    enum class Kind { beam, bar, spring } kind = Kind::beam;
    int xa = -1, wa = -1, xb = -1, wb = -1;
    double length = 0.0;
    std::array<Eigen::Vector3d, 3> axes{};  // initial local x, y, z
};

// The degrees of freedom: three per translation block and per rotation
// block, the model's nodes first (translation, then rotation for a frame),
// then for each member its end rotations (semi-rigid hubs) and its inner
// points (translation, rotation), member by member.
struct Layout {
    int dofs = 0;
    std::vector<char> held;
    std::vector<int> node_base;                // translation base of each model node
    std::vector<int> inner_base;               // translation base of each inner point, member by member
    std::vector<int> rotation_blocks;          // the blocks (base / 3) that are rotations
    std::vector<Element> elements;
    Eigen::VectorXd initial;                   // initial coordinates at the translation entries
    std::vector<int> free_index;               // place among the free degrees, -1 when held
    int free = 0;
    // The tangent's pattern over the free degrees (all values zero) and, for
    // each entry an element adds (element by element, its 12 x 12 block row
    // by row, free pairs only), the entry's place among the pattern's values.
    Eigen::SparseMatrix<double> tangent_pattern;
    std::vector<int> tangent_place;
};

// The state along a path: displacements (and summed spins at the rotation
// entries, read only by the arc-length constraint), a rotation per block.
struct State {
    Eigen::VectorXd u;
    std::vector<Eigen::Matrix3d> rotation;  // indexed by base / 3
    double factor = 0.0;
};

// Takes the model (its nodes the initial geometry), the number of beam
// elements per member (a truss is never divided) and the initial offsets of
// the inner points (empty: on the straight line between the ends; else one
// per inner point in layout order); gives the layout. Throws
// std::invalid_argument for a zero-length member, a node that does not exist
// or offsets of the wrong size. Complexity O(members · divisions).
Layout make_layout(const FrameModel& model, int divisions, const std::vector<Point3>& inner_offsets);

// Takes the layout; gives the undeformed, unloaded state.
State initial_state(const Layout& layout);

// Takes the model (moduli, section, spring), the layout and a state; gives
// the internal forces on the free degrees of freedom and the tangent over
// them (the layout's tangent pattern; a tangent of that pattern is filled in
// place, without allocating). The entries sum in element order, as
// setFromTriplets would sum them. O(elements).
void internal_forces(const FrameModel& model, const Layout& layout, const State& state, Eigen::VectorXd& force,
                     Eigen::SparseMatrix<double>* tangent);

// Takes the layout and a force per model node; gives the load vector on the
// free degrees of freedom.
Eigen::VectorXd load_vector(const Layout& layout, const std::vector<Point3>& load);

// Takes the layout, a state and an increment on the free degrees; moves the
// state: displacements add, rotations turn by exp(δω).
void apply_increment(const Layout& layout, State& state, const Eigen::VectorXd& increment);

}  // namespace sarvel::corotational
