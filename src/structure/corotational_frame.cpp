/*
 * Numbers the degrees of freedom and elements of a frame or truss, then evaluates the gradient and
 * Hessian of its strain energy at a given state. make_layout comes first and fixes numbering,
 * initial geometry and tangent pattern; a state or tangent belongs to the layout it was made from.
 * internal_forces then sums the elements, and apply_increment moves the state between evaluations.
 * Elements build scalar deformation measures carrying their own first and second derivatives,
 * which the chain rule combines, so forces and tangent come out directly in global axes. Pattern
 * building and assembly visit the entries in one shared order.
 */
#include "structure/corotational_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace sarvel::corotational {
namespace {

using Vec3 = Eigen::Vector3d;
using Mat3 = Eigen::Matrix3d;
using Vec12 = Eigen::Matrix<double, 12, 1>;
using Mat12 = Eigen::Matrix<double, 12, 12>;

// Element-local order of the degrees of freedom: translation of end a, its
// spin, translation of end b, its spin.
constexpr int XA = 0, WA = 3, XB = 6, WB = 9;

Vec3 vec(const Point3& p) { return {p.x, p.y, p.z}; }

// Blocks are three entries long, so a base is a multiple of 3 and base / 3 can index
// State::rotation. Bits shift to shift + 2 of held_bits give the three flags: with shift 3, the
// value 0b001000 holds the first spin component.
int add_block(Layout& l, unsigned held_bits, int shift, bool rotation) {
    const int base = l.dofs;
    l.dofs += 3;
    if (rotation) l.rotation_blocks.push_back(base / 3);
    for (int k = 0; k < 3; ++k) l.held.push_back(((held_bits >> (shift + k)) & 1u) != 0 ? 1 : 0);
    return base;
}

// The block at base must already have been added. Growing the vector keeps earlier coordinates and
// fills the new entries, rotations among them, with zeros.
void set_initial(Layout& l, int base, const Vec3& p) {
    if (l.initial.size() < l.dofs) l.initial.conservativeResizeLike(Eigen::VectorXd::Zero(l.dofs));
    l.initial.segment<3>(base) = p;
}

std::array<Vec3, 3> axes_of(const Vec3& a, const Vec3& b, const Point3& up) {
    const std::array<Point3, 3> axes = member_axes({a.x(), a.y(), a.z()}, {b.x(), b.y(), b.z()}, up);
    return {vec(axes[0]), vec(axes[1]), vec(axes[2])};
}

// The elements of one member: its hub springs (semi-rigid hubs) and its
// beams or bar, with its inner points.
void add_member(const FrameModel& m, Layout& l, std::size_t index, int divisions,
                const std::vector<Point3>& offsets, std::size_t& next_inner) {
    const FrameMember& member = m.members[index];
    // This must run before the node lookups below, because make_layout does not check the member
    // ends itself.
    if (member.nodes[0] >= m.nodes.size() || member.nodes[1] >= m.nodes.size()) {
        throw std::invalid_argument("štap " + std::to_string(index + 1) + " navodi čvor koji ne postoji");
    }
    const Vec3 a = vec(m.nodes[member.nodes[0]]);
    const Vec3 b = vec(m.nodes[member.nodes[1]]);
    // Written as a negated comparison so that a NaN length is rejected as well as a zero one.
    if (!((b - a).norm() > 0.0)) throw std::invalid_argument("štap " + std::to_string(index + 1) + " ima dužinu nula");
    const bool bar = m.hubs == HubKind::pinned;
    int xa = l.node_base[member.nodes[0]];
    const int xb_end = l.node_base[member.nodes[1]];
    int wa = bar ? -1 : xa + 3;
    int wb_end = bar ? -1 : xb_end + 3;
    // A semi-rigid member end gets a rotation block of its own, tied to the node's rotation by a
    // spring, and the beams attach to that block. Translations stay shared with the node, hence
    // the -1 bases in the springs.
    if (m.hubs == HubKind::semi_rigid) {
        const int ea = add_block(l, 0u, 0, true);
        const int eb = add_block(l, 0u, 0, true);
        l.elements.push_back({Element::Kind::spring, -1, wa, -1, ea, 0.0, {}});
        l.elements.push_back({Element::Kind::spring, -1, wb_end, -1, eb, 0.0, {}});
        wa = ea;
        wb_end = eb;
    }
    const int d = bar ? 1 : divisions;
    Vec3 prev = a;
    for (int k = 1; k <= d; ++k) {
        Vec3 p = b;
        int xb = xb_end, wb = wb_end;
        // Inner points get free blocks of their own; the last piece skips this and ends on the
        // member's second node. With d = 4 the inner points lie at 1/4, 1/2 and 3/4 of the line
        // before offsets. next_inner runs on across members, which keeps it in step with the
        // offsets list.
        if (k < d) {
            p = a + (static_cast<double>(k) / d) * (b - a);
            if (!offsets.empty()) p += vec(offsets[next_inner]);
            ++next_inner;
            xb = add_block(l, 0u, 0, false);
            wb = add_block(l, 0u, 0, true);
            set_initial(l, xb, p);
            l.inner_base.push_back(xb);
        }
        const Element::Kind kind = bar ? Element::Kind::bar : Element::Kind::beam;
        // Length and axes come from the offset points, not from the straight member, so an initial
        // bow carries no stress in the undeformed state.
        l.elements.push_back({kind, xa, wa, xb, wb, (p - prev).norm(), axes_of(prev, p, member.up)});
        prev = p;
        xa = xb;
        wa = wb;
    }
}

// The matrix of the cross product: skew(v) * x equals v × x.
Mat3 skew(const Vec3& v) {
    Mat3 s;
    s << 0.0, -v.z(), v.y(), v.z(), 0.0, -v.x(), -v.y(), v.x(), 0.0;
    return s;
}

// A deformation measure of an element with its gradient and Hessian in the
// element-local order.
struct Measure {
    double value = 0.0;
    Vec12 grad = Vec12::Zero();
    Mat12 hess = Mat12::Zero();
};

// The current chord of an element: its unit direction, the projector
// perpendicular to it and its length.
struct Chord {
    Vec3 e1;
    Mat3 p;
    double l = 0.0;
};

// The two ends must not coincide, since the direction divides by the current length.
Chord chord(const Vec3& a, const Vec3& b) {
    const Vec3 x = b - a;
    const double l = x.norm();
    const Vec3 e1 = x / l;
    return {e1, Mat3::Identity() - e1 * e1.transpose(), l};
}

// Adds a block that acts on x = x_b − x_a.
void add_chord_block(Mat12& h, const Mat3& b) {
    // A function of x_b − x_a has the same second derivative for two like ends and the opposite
    // one for mixed ends, so moving both ends together adds no force.
    h.block<3, 3>(XA, XA) += b;
    h.block<3, 3>(XB, XB) += b;
    h.block<3, 3>(XA, XB) -= b;
    h.block<3, 3>(XB, XA) -= b;
}

// The gradient of the length is the unit direction; its Hessian is the perpendicular projector
// over the length, because only sideways movement turns the chord.
void add_length(Measure& m, const Chord& c) {
    m.value += c.l;
    m.grad.segment<3>(XA) -= c.e1;
    m.grad.segment<3>(XB) += c.e1;
    add_chord_block(m.hess, c.p / c.l);
}

// Adds coef·(e1·t), t a vector turning with end a (end 0) or b (end 1).
void add_chord_dot(Measure& m, double coef, const Chord& c, const Vec3& t, int end) {
    const int w = end == 0 ? WA : WB;
    const double et = c.e1.dot(t);
    // The direction changes by p·dx / l, so h / l is the gradient of e1·t with respect to x. A
    // spin changes t by δω × t, which gives the gradient t × e1 at the turning end.
    const Vec3 h = c.p * t;
    m.value += coef * et;
    m.grad.segment<3>(XA) -= coef / c.l * h;
    m.grad.segment<3>(XB) += coef / c.l * h;
    m.grad.segment<3>(w) += coef * t.cross(c.e1);
    add_chord_block(m.hess, coef / (c.l * c.l) * (-(c.e1 * h.transpose()) - et * c.p - h * c.e1.transpose()));
    // This is the second-order term ½ω × (ω × t) of the exponential, written as a symmetric
    // matrix. Without it the tangent would not be the Hessian for spins applied as exp(δω)·R.
    m.hess.block<3, 3>(w, w) += coef * (0.5 * (c.e1 * t.transpose() + t * c.e1.transpose()) - et * Mat3::Identity());
    const Mat3 wx = coef / c.l * (skew(t) * c.p);
    m.hess.block<3, 3>(w, XB) += wx;
    m.hess.block<3, 3>(XB, w) += wx.transpose();
    m.hess.block<3, 3>(w, XA) -= wx;
    m.hess.block<3, 3>(XA, w) -= wx.transpose();
}

// Adds coef·(ta·tb), ta turning with end a and tb with end b.
void add_triad_dot(Measure& m, double coef, const Vec3& ta, const Vec3& tb) {
    const double ab = ta.dot(tb);
    m.value += coef * ab;
    m.grad.segment<3>(WA) += coef * ta.cross(tb);
    m.grad.segment<3>(WB) += coef * tb.cross(ta);
    const Mat3 sym = coef * (0.5 * (ta * tb.transpose() + tb * ta.transpose()) - ab * Mat3::Identity());
    m.hess.block<3, 3>(WA, WA) += sym;
    m.hess.block<3, 3>(WB, WB) += sym;
    const Mat3 cross = -coef * (skew(ta) * skew(tb));
    m.hess.block<3, 3>(WA, WB) += cross;
    m.hess.block<3, 3>(WB, WA) += cross.transpose();
}

// The relative rotation of two triads (columns), about each of the first's axes.
std::array<Measure, 3> relative_rotation(const Mat3& ra, const Mat3& rb) {
    std::array<Measure, 3> out;
    const std::array<std::array<int, 2>, 3> pairs{{{1, 2}, {2, 0}, {0, 1}}};
    for (std::size_t n = 0; n < 3; ++n) {
        const int p = pairs[n][0], q = pairs[n][1];
        add_triad_dot(out[n], 0.5, ra.col(q), rb.col(p));
        add_triad_dot(out[n], -0.5, ra.col(p), rb.col(q));
    }
    return out;
}

struct Local {
    Vec12 force = Vec12::Zero();
    Mat12 tangent = Mat12::Zero();
};

Vec3 position(const Layout& l, const State& s, int base) { return l.initial.segment<3>(base) + s.u.segment<3>(base); }

// A beam: the energy of the chord's stretch, the twist and the end rotations
// relative to the chord, with the axial strain's second-order terms of the
// bending and of the twist.
Local beam(const FrameModel& m, const Layout& l, const State& s, const Element& e) {
    const Chord c = chord(position(l, s, e.xa), position(l, s, e.xb));
    const Mat3& ra = s.rotation[static_cast<std::size_t>(e.wa / 3)];
    const Mat3& rb = s.rotation[static_cast<std::size_t>(e.wb / 3)];
    std::array<Vec3, 3> ta, tb;
    for (std::size_t k = 0; k < 3; ++k) {
        // Rotations start at the identity, so these triads start as the element's initial axes and
        // follow the end rotations from there.
        ta[k] = ra * e.axes[k];
        tb[k] = rb * e.axes[k];
    }
    std::array<Measure, 6> d;  // length, twist, θy and θz at a, θy and θz at b
    add_length(d[0], c);
    add_triad_dot(d[1], 0.5, ta[2], tb[1]);
    add_triad_dot(d[1], -0.5, ta[1], tb[2]);
    // Turning an end by a positive angle about its local y tips its z axis towards the chord, so
    // e1·z is the sine of that angle. Turning about z tips y away from the chord, hence the factor
    // -1.
    add_chord_dot(d[2], 1.0, c, ta[2], 0);
    add_chord_dot(d[3], -1.0, c, ta[1], 0);
    add_chord_dot(d[4], 1.0, c, tb[2], 1);
    add_chord_dot(d[5], -1.0, c, tb[1], 1);
    const double len = e.length;
    const double ea = m.e * m.area, gj = m.g * m.j, eiy = m.e * m.iy, eiz = m.e * m.iz;
    const double r2 = (m.iy + m.iz) / m.area;
    const double tx = d[1].value, ya = d[2].value, za = d[3].value, yb = d[4].value, zb = d[5].value;
    // The /30 terms are the mean of half the squared slope of a cubic with these end rotations:
    // 0.1 at both ends gives (0.02 − 0.01 + 0.02) / 30 = 0.001. Bending and twist thus lengthen
    // the fibre and couple into the axial force.
    const double eps = (d[0].value - len) / len + (((2.0 * ya * ya - ya * yb) + 2.0 * yb * yb) +
                                                   ((2.0 * za * za - za * zb) + 2.0 * zb * zb)) / 30.0 +
                       r2 * tx * tx / (2.0 * len * len);
    Eigen::Matrix<double, 6, 1> de;
    // Derivatives of eps by the six measures, in the order of d; any change to eps must be carried
    // here and into the second derivatives in dd.
    de << 1.0 / len, r2 * tx / (len * len), (4.0 * ya - yb) / 30.0, (4.0 * za - zb) / 30.0, (4.0 * yb - ya) / 30.0,
        (4.0 * zb - za) / 30.0;
    const double n = ea * eps;
    // Gradient of the energy by the six measures: the axial part through eps, then the linear
    // twist and bending parts. Entries 2 and 4 belong to bending about y, 3 and 5 to bending about
    // z.
    Eigen::Matrix<double, 6, 1> st = ea * len * eps * de;
    st(1) += gj / len * tx;
    st(2) += eiy / len * (4.0 * ya + 2.0 * yb);
    st(4) += eiy / len * (2.0 * ya + 4.0 * yb);
    st(3) += eiz / len * (4.0 * za + 2.0 * zb);
    st(5) += eiz / len * (2.0 * za + 4.0 * zb);
    Eigen::Matrix<double, 6, 6> dd = ea * len * (de * de.transpose());
    dd(1, 1) += n * r2 / len + gj / len;
    for (const auto& [p, q, ei] : {std::tuple{2, 4, eiy}, std::tuple{3, 5, eiz}}) {
        // The terms with n are the second derivatives of eps times the axial force. Compression
        // makes n negative and lowers these diagonal entries, which is how buckling within an
        // element enters the tangent.
        dd(p, p) += n * len * 4.0 / 30.0 + 4.0 * ei / len;
        dd(q, q) += n * len * 4.0 / 30.0 + 4.0 * ei / len;
        dd(p, q) += -n * len / 30.0 + 2.0 * ei / len;
        dd(q, p) += -n * len / 30.0 + 2.0 * ei / len;
    }
    Eigen::Matrix<double, 6, 12> g;
    for (int k = 0; k < 6; ++k) g.row(k) = d[static_cast<std::size_t>(k)].grad.transpose();
    Local out;
    out.force = g.transpose() * st;
    out.tangent = g.transpose() * dd * g;
    // The measures are themselves curved functions of the displacements, so their Hessians,
    // weighted by the conjugate forces, complete the chain rule.
    for (int k = 0; k < 6; ++k) out.tangent += st(k) * d[static_cast<std::size_t>(k)].hess;
    return out;
}

// The energy is k/2 times the squared stretch. The n·hess part gives sideways stiffness n / l:
// positive in tension, negative in compression.
Local bar(const FrameModel& m, const Layout& l, const State& s, const Element& e) {
    Measure d;
    add_length(d, chord(position(l, s, e.xa), position(l, s, e.xb)));
    const double k = m.e * m.area / e.length;
    const double n = k * (d.value - e.length);
    return {n * d.grad, k * (d.grad * d.grad.transpose()) + n * d.hess};
}

Local spring(const FrameModel& m, const State& s, const Element& e) {
    const Mat3& ra = s.rotation[static_cast<std::size_t>(e.wa / 3)];
    const Mat3& rb = s.rotation[static_cast<std::size_t>(e.wb / 3)];
    Local out;
    // One stiffness serves all three axes. The columns compared are the global axes carried along
    // by the hub and by the member end, so equal rotations give no moment.
    for (const Measure& phi : relative_rotation(ra, rb)) {
        out.force += m.spring * phi.value * phi.grad;
        out.tangent += m.spring * (phi.grad * phi.grad.transpose() + phi.value * phi.hess);
    }
    return out;
}

// The free degree of each of an element's 12 entries (ends a and b,
// translation then rotation), -1 when held or absent.
std::array<int, 12> free_of(const Layout& layout, const Element& e) {
    const std::array<int, 4> bases{e.xa, e.wa, e.xb, e.wb};
    std::array<int, 12> free{};
    for (std::size_t b = 0; b < 4; ++b) {
        for (std::size_t c = 0; c < 3; ++c) {
            free[3 * b + c] = bases[b] < 0 ? -1 : layout.free_index[static_cast<std::size_t>(bases[b]) + c];
        }
    }
    return free;
}

// The tangent's pattern and each element entry's place in it, in the order
// internal_forces adds the entries.
void set_tangent_pattern(Layout& l) {
    std::vector<Eigen::Triplet<double>> triplets;
    triplets.reserve(l.elements.size() * 144);
    for (const Element& e : l.elements) {
        const std::array<int, 12> free = free_of(l, e);
        for (const int fi : free) {
            if (fi < 0) continue;
            for (const int fj : free) {
                // Zero values still reserve their places in the pattern, and entries shared by
                // elements merge into one.
                if (fj >= 0) triplets.emplace_back(fi, fj, 0.0);
            }
        }
    }
    l.tangent_pattern.resize(l.free, l.free);
    l.tangent_pattern.setFromTriplets(triplets.begin(), triplets.end());
    l.tangent_pattern.makeCompressed();
    const int* outer = l.tangent_pattern.outerIndexPtr();
    const int* inner = l.tangent_pattern.innerIndexPtr();
    l.tangent_place.reserve(triplets.size());
    for (const Eigen::Triplet<double>& t : triplets) {
        // The matrix is stored by columns with sorted row indices, so the search within a column
        // finds the exact place; the entry is there because the pattern came from these same
        // triplets.
        const int* at = std::lower_bound(inner + outer[t.col()], inner + outer[t.col() + 1], t.row());
        l.tangent_place.push_back(static_cast<int>(at - inner));
    }
}

}  // namespace

Layout make_layout(const FrameModel& m, int divisions, const std::vector<Point3>& inner_offsets) {
    if (m.held.size() != m.nodes.size()) throw std::invalid_argument("oslonci ne odgovaraju čvorovima");
    if (divisions < 1) throw std::invalid_argument("broj delova štapa mora biti bar 1");
    Layout l;
    const bool bar = m.hubs == HubKind::pinned;
    // All node blocks come before any member block, and a node's rotation directly follows its
    // translation; add_member relies on both when it reads node_base and adds 3.
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const int base = add_block(l, m.held[i], 0, false);
        l.node_base.push_back(base);
        set_initial(l, base, vec(m.nodes[i]));
        if (!bar) add_block(l, m.held[i], 3, true);
    }
    // For example, 3 members in 4 divisions need 9 offsets, while a truss has no inner points and
    // accepts only an empty list.
    const std::size_t inner = bar ? 0 : m.members.size() * static_cast<std::size_t>(divisions - 1);
    if (!inner_offsets.empty() && inner_offsets.size() != inner) {
        throw std::invalid_argument("pomaci unutrašnjih tačaka ne odgovaraju štapovima");
    }
    std::size_t next_inner = 0;
    for (std::size_t e = 0; e < m.members.size(); ++e) add_member(m, l, e, divisions, inner_offsets, next_inner);
    // Rotation blocks added last do not extend the coordinates through set_initial, so the vector
    // is padded to its full size here.
    l.initial.conservativeResizeLike(Eigen::VectorXd::Zero(l.dofs));
    l.free_index.assign(static_cast<std::size_t>(l.dofs), -1);
    // Free degrees are numbered in ascending order: held flags 1, 0, 1, 0 give -1, 0, -1, 1. The
    // tangent pattern needs this numbering and the final count, so it is built afterwards.
    for (int d = 0; d < l.dofs; ++d) {
        if (!l.held[static_cast<std::size_t>(d)]) l.free_index[static_cast<std::size_t>(d)] = l.free++;
    }
    set_tangent_pattern(l);
    return l;
}

State initial_state(const Layout& layout) {
    State s;
    s.u = Eigen::VectorXd::Zero(layout.dofs);
    // Translation blocks get an unused identity too, so that base / 3 indexes the list without a
    // second table.
    s.rotation.assign(static_cast<std::size_t>(layout.dofs / 3), Mat3::Identity());
    return s;
}

void internal_forces(const FrameModel& model, const Layout& layout, const State& state, Eigen::VectorXd& force,
                     Eigen::SparseMatrix<double>* tangent) {
    force = Eigen::VectorXd::Zero(layout.free);
    double* values = nullptr;
    if (tangent) {
        *tangent = layout.tangent_pattern;  // reuses the tangent's storage when it has the pattern's size
        values = tangent->valuePtr();
    }
    // The counter moves on for free pairs alone, in the same element, row and column order as
    // set_tangent_pattern. Changing either loop without the other would put values in the wrong
    // places.
    std::size_t entry = 0;
    for (const Element& e : layout.elements) {
        const Local k = e.kind == Element::Kind::beam ? beam(model, layout, state, e)
                        : e.kind == Element::Kind::bar ? bar(model, layout, state, e)
                                                       : spring(model, state, e);
        const std::array<int, 12> free = free_of(layout, e);
        for (int i = 0; i < 12; ++i) {
            const int fi = free[static_cast<std::size_t>(i)];
            if (fi < 0) continue;
            force(fi) += k.force(i);
            if (!values) continue;
            for (int j = 0; j < 12; ++j) {
                if (free[static_cast<std::size_t>(j)] >= 0) values[layout.tangent_place[entry++]] += k.tangent(i, j);
            }
        }
    }
}

Eigen::VectorXd load_vector(const Layout& layout, const std::vector<Point3>& load) {
    if (load.size() != layout.node_base.size()) throw std::invalid_argument("opterećenje ne odgovara čvorovima");
    Eigen::VectorXd f = Eigen::VectorXd::Zero(layout.free);
    for (std::size_t i = 0; i < load.size(); ++i) {
        const Vec3 p = vec(load[i]);
        for (int k = 0; k < 3; ++k) {
            const int fi = layout.free_index[static_cast<std::size_t>(layout.node_base[i] + k)];
            // Forces on held degrees are dropped, and rotations and inner points keep a zero load.
            if (fi >= 0) f(fi) = p(k);
        }
    }
    return f;
}

void apply_increment(const Layout& layout, State& state, const Eigen::VectorXd& increment) {
    for (int d = 0; d < layout.dofs; ++d) {
        const int fi = layout.free_index[static_cast<std::size_t>(d)];
        if (fi >= 0) state.u(d) += increment(fi);
    }
    for (const int block : layout.rotation_blocks) {
        const auto blk = static_cast<std::size_t>(block);
        // Held spin components stay zero, so a partly held block turns by its free components
        // alone.
        Vec3 w = Vec3::Zero();
        for (std::size_t c = 0; c < 3; ++c) {
            const int fi = layout.free_index[3 * blk + c];
            if (fi >= 0) w(static_cast<Eigen::Index>(c)) = increment(fi);
        }
        const double angle = w.norm();
        // Multiplying from the left applies the spin in global axes, as the derivatives assume: w
        // = (0, 0, 0.1) turns the triad by 0.1 rad about global z. The test on angle avoids
        // dividing by zero when the block does not turn.
        if (angle > 0.0) state.rotation[blk] = Eigen::AngleAxisd(angle, w / angle).toRotationMatrix() * state.rotation[blk];
    }
}

}  // namespace sarvel::corotational
