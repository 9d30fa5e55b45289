#include "structure/frame_solver.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>
#include <Spectra/SymEigsSolver.h>
#include <algorithm>
#include <optional>
#include <cstdint>
#include <cmath>
#include <string>

namespace sarvel {
namespace {

using SpMat = Eigen::SparseMatrix<double>;
using Ldlt = Eigen::SimplicialLDLT<SpMat>;
using Mat12 = Eigen::Matrix<double, 12, 12>;
using Triplets = std::vector<Eigen::Triplet<double>>;

// One beam or bar element and where its degrees of freedom are.
struct Element {
    int ta = 0, ra = -1, tb = 0, rb = -1;  // translation and rotation bases of its two ends
    Point3 a{}, b{};
    Point3 up{};
    std::size_t member = 0;
};

// The degrees of freedom of a model: three translations (and for beams three
// rotations) per node, the inner points of divided members, and for
// semi-rigid hubs three rotations per member end joined to its hub by springs.
struct Layout {
    int dofs = 0;
    std::vector<std::size_t> dof_node;  // the node a degree of freedom belongs to (or its member's first end)
    std::vector<char> held;
    std::vector<int> node_base;
    std::vector<Element> elements;
    std::vector<std::array<int, 2>> springs;  // hub rotation base, member-end rotation base
    std::vector<std::pair<int, std::size_t>> inner;  // translation base of an inner point, its member
};

bool is_truss(const FrameModel& m) { return m.hubs == HubKind::pinned; }

int add_dofs(Layout& l, int count, std::size_t node) {
    const int base = l.dofs;
    l.dofs += count;
    l.dof_node.insert(l.dof_node.end(), static_cast<std::size_t>(count), node);
    l.held.insert(l.held.end(), static_cast<std::size_t>(count), 0);
    return base;
}

void add_member_elements(const FrameModel& m, Layout& l, std::size_t index, int divisions) {
    const FrameMember& member = m.members[index];
    const Point3 a = m.nodes[member.nodes[0]];
    const Point3 b = m.nodes[member.nodes[1]];
    if (!(norm(b - a) > 0.0)) {
        throw std::invalid_argument("štap " + std::to_string(index + 1) + " ima dužinu nula");
    }
    const bool truss = is_truss(m);
    int ta = l.node_base[member.nodes[0]];
    const int tb_end = l.node_base[member.nodes[1]];
    int ra = truss ? -1 : ta + 3;
    int rb_end = truss ? -1 : tb_end + 3;
    if (m.hubs == HubKind::semi_rigid) {
        const int ea = add_dofs(l, 3, member.nodes[0]);
        const int eb = add_dofs(l, 3, member.nodes[1]);
        l.springs.push_back({ra, ea});
        l.springs.push_back({rb_end, eb});
        ra = ea;
        rb_end = eb;
    }
    const int d = truss ? 1 : divisions;
    Point3 prev = a;
    for (int k = 1; k <= d; ++k) {
        Point3 p = b;
        int tb = tb_end;
        int rb = rb_end;
        if (k < d) {
            p = a + (static_cast<double>(k) / d) * (b - a);
            tb = add_dofs(l, 6, member.nodes[0]);
            rb = tb + 3;
            l.inner.emplace_back(tb, index);
        }
        l.elements.push_back({ta, ra, tb, rb, prev, p, member.up, index});
        prev = p;
        ta = tb;
        ra = rb;
    }
}

Layout make_layout(const FrameModel& m, int divisions) {
    if (m.held.size() != m.nodes.size()) throw std::invalid_argument("oslonci ne odgovaraju čvorovima");
    Layout l;
    const int per = is_truss(m) ? 3 : 6;
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const int base = add_dofs(l, per, i);
        l.node_base.push_back(base);
        for (int k = 0; k < per; ++k) l.held[static_cast<std::size_t>(base + k)] = ((m.held[i] >> k) & 1u) != 0;
    }
    for (std::size_t e = 0; e < m.members.size(); ++e) {
        const auto& ends = m.members[e].nodes;
        if (ends[0] >= m.nodes.size() || ends[1] >= m.nodes.size()) {
            throw std::invalid_argument("štap " + std::to_string(e + 1) + " navodi čvor koji ne postoji");
        }
        add_member_elements(m, l, e, divisions);
    }
    return l;
}

// Rows: the element's local x, y and z in global coordinates.
Eigen::Matrix3d local_axes(const Point3& a, const Point3& b, const Point3& up) {
    const std::array<Point3, 3> axes = member_axes(a, b, up);
    Eigen::Matrix3d r;
    for (int k = 0; k < 3; ++k) r.row(k) << axes[static_cast<std::size_t>(k)].x, axes[static_cast<std::size_t>(k)].y, axes[static_cast<std::size_t>(k)].z;
    return r;
}

Mat12 rotation12(const Eigen::Matrix3d& r) {
    Mat12 t = Mat12::Zero();
    for (int k = 0; k < 4; ++k) t.block<3, 3>(3 * k, 3 * k) = r;
    return t;
}

// The two planes' bending entries of a 12x12 local matrix: (v, θz) with the
// coefficients (p, q, c, d) and (w, θy) with q's sign turned.
void bending_terms(Mat12& k, double p, double q, double c, double d, double pw, double qw, double cw, double dw) {
    k(1, 1) = p, k(1, 5) = q, k(1, 7) = -p, k(1, 11) = q;
    k(5, 5) = c, k(5, 7) = -q, k(5, 11) = d;
    k(7, 7) = p, k(7, 11) = -q;
    k(11, 11) = c;
    k(2, 2) = pw, k(2, 4) = -qw, k(2, 8) = -pw, k(2, 10) = -qw;
    k(4, 4) = cw, k(4, 8) = qw, k(4, 10) = dw;
    k(8, 8) = pw, k(8, 10) = qw;
    k(10, 10) = cw;
}

void axial_terms(Mat12& k, int first, double v) {
    k(first, first) = v, k(first + 6, first + 6) = v, k(first, first + 6) = -v;
}

Mat12 symmetric(const Mat12& upper) {
    Mat12 k = upper;
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < i; ++j) k(i, j) = k(j, i);
    }
    return k;
}

Mat12 beam_stiffness(const FrameModel& m, double len) {
    Mat12 k = Mat12::Zero();
    axial_terms(k, 0, m.e * m.area / len);
    axial_terms(k, 3, m.g * m.j / len);
    const double ez = m.e * m.iz, ey = m.e * m.iy;
    bending_terms(k, 12.0 * ez / (len * len * len), 6.0 * ez / (len * len), 4.0 * ez / len, 2.0 * ez / len,
                  12.0 * ey / (len * len * len), 6.0 * ey / (len * len), 4.0 * ey / len, 2.0 * ey / len);
    return symmetric(k);
}

Mat12 beam_geometric(const FrameModel& m, double len, double n) {
    Mat12 k = Mat12::Zero();
    axial_terms(k, 3, n * (m.iy + m.iz) / (m.area * len));
    const double p = 6.0 * n / (5.0 * len), q = n / 10.0, c = 2.0 * n * len / 15.0, d = -n * len / 30.0;
    bending_terms(k, p, q, c, d, p, q, c, d);
    return symmetric(k);
}

// The element's degrees of freedom in the order of its matrix.
std::vector<int> element_dofs(const Element& e, bool truss) {
    std::vector<int> dofs;
    const std::array<int, 4> bases = truss ? std::array<int, 4>{e.ta, e.tb, -1, -1}
                                           : std::array<int, 4>{e.ta, e.ra, e.tb, e.rb};
    for (const int base : bases) {
        if (base < 0) continue;
        for (int k = 0; k < 3; ++k) dofs.push_back(base + k);
    }
    return dofs;
}

// The element's stiffness (or, with geometric, its geometric stiffness under
// axial force n) in global axes.
Eigen::MatrixXd element_matrix(const FrameModel& m, const Element& e, bool geometric, double n) {
    const double len = norm(e.b - e.a);
    if (is_truss(m)) {
        const Point3 u = (e.b - e.a) / len;
        const Eigen::Vector3d v(u.x, u.y, u.z);
        const Eigen::Matrix3d b = geometric ? Eigen::Matrix3d(n / len * (Eigen::Matrix3d::Identity() - v * v.transpose()))
                                            : Eigen::Matrix3d(m.e * m.area / len * v * v.transpose());
        Eigen::MatrixXd k(6, 6);
        k << b, -b, -b, b;
        return k;
    }
    const Mat12 t = rotation12(local_axes(e.a, e.b, e.up));
    const Mat12 local = geometric ? beam_geometric(m, len, n) : beam_stiffness(m, len);
    return t.transpose() * local * t;
}

// Assembles the stiffness (or the geometric stiffness under axial) over all
// degrees of freedom.
SpMat assemble(const FrameModel& m, const Layout& l, bool geometric, const std::vector<double>& axial) {
    Triplets triplets;
    for (const Element& e : l.elements) {
        const std::vector<int> dofs = element_dofs(e, is_truss(m));
        const Eigen::MatrixXd k = element_matrix(m, e, geometric, geometric ? axial[e.member] : 0.0);
        for (std::size_t i = 0; i < dofs.size(); ++i) {
            for (std::size_t j = 0; j < dofs.size(); ++j) {
                const double v = k(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j));
                if (v != 0.0) triplets.emplace_back(dofs[i], dofs[j], v);
            }
        }
    }
    if (!geometric) {
        for (const auto& [hub, end] : l.springs) {
            for (int k = 0; k < 3; ++k) {
                triplets.emplace_back(hub + k, hub + k, m.spring);
                triplets.emplace_back(end + k, end + k, m.spring);
                triplets.emplace_back(hub + k, end + k, -m.spring);
                triplets.emplace_back(end + k, hub + k, -m.spring);
            }
        }
    }
    SpMat k(l.dofs, l.dofs);
    k.setFromTriplets(triplets.begin(), triplets.end());
    return k;
}

// The free degrees of freedom in order, and each one's place among them (-1 when held).
struct FreeDofs {
    std::vector<int> list;
    std::vector<int> index;
};

FreeDofs free_dofs(const Layout& l) {
    FreeDofs f;
    f.index.assign(static_cast<std::size_t>(l.dofs), -1);
    for (int d = 0; d < l.dofs; ++d) {
        if (l.held[static_cast<std::size_t>(d)]) continue;
        f.index[static_cast<std::size_t>(d)] = static_cast<int>(f.list.size());
        f.list.push_back(d);
    }
    return f;
}

SpMat free_part(const SpMat& full, const FreeDofs& f) {
    Triplets triplets;
    for (int c = 0; c < full.outerSize(); ++c) {
        for (SpMat::InnerIterator it(full, c); it; ++it) {
            const int i = f.index[static_cast<std::size_t>(it.row())];
            const int j = f.index[static_cast<std::size_t>(it.col())];
            if (i >= 0 && j >= 0) triplets.emplace_back(i, j, it.value());
        }
    }
    const auto n = static_cast<Eigen::Index>(f.list.size());
    SpMat k(n, n);
    k.setFromTriplets(triplets.begin(), triplets.end());
    return k;
}

// Factorises k; throws MechanismError naming the nodes of the pivots that
// vanish (a pivot not above 1e-12 of its diagonal entry).
void factorise(Ldlt& ldlt, const SpMat& k, const Layout& l, const FreeDofs& f) {
    if (k.rows() == 0) throw MechanismError("nema slobodnih pomeranja", {});
    ldlt.compute(k);
    std::vector<std::size_t> nodes;
    const Eigen::VectorXd diag = k.diagonal();
    const Eigen::VectorXd& d = ldlt.vectorD();
    const auto& pinv = ldlt.permutationPinv().indices();
    for (Eigen::Index p = 0; p < d.size(); ++p) {
        const Eigen::Index i = pinv(p);
        if (!(d(p) > 1e-12 * diag(i))) nodes.push_back(l.dof_node[static_cast<std::size_t>(f.list[static_cast<std::size_t>(i)])]);
    }
    if (ldlt.info() != Eigen::Success && nodes.empty()) nodes.push_back(0);
    if (nodes.empty()) return;
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    if (nodes.size() > 5) nodes.resize(5);
    throw MechanismError("oslonci ne drže rešetku (mehanizam)", nodes);
}

Point3 vec3(const Eigen::VectorXd& u, int base) {
    return {u(base), u(base + 1), u(base + 2)};
}

MemberForces member_forces(const FrameModel& m, const Element& e, const Eigen::VectorXd& u) {
    MemberForces f;
    const double len = norm(e.b - e.a);
    if (is_truss(m)) {
        const Point3 axis = (e.b - e.a) / len;
        f.n = m.e * m.area / len * dot(axis, vec3(u, e.tb) - vec3(u, e.ta));
        return f;
    }
    Eigen::Matrix<double, 12, 1> ue;
    const std::array<int, 4> bases{e.ta, e.ra, e.tb, e.rb};
    for (int k = 0; k < 4; ++k) ue.segment<3>(3 * k) = u.segment<3>(bases[static_cast<std::size_t>(k)]);
    const Eigen::Matrix<double, 12, 1> local = beam_stiffness(m, len) * (rotation12(local_axes(e.a, e.b, e.up)) * ue);
    f.n = local(6);
    f.mx = {-local(3), local(9)};
    f.my = {-local(4), local(10)};
    f.mz = {-local(5), local(11)};
    return f;
}

StaticSolution one_solution(const FrameModel& m, const Layout& l, const FreeDofs& f, const SpMat& full,
                            const Ldlt& ldlt, const std::vector<Point3>& load) {
    Eigen::VectorXd force = Eigen::VectorXd::Zero(l.dofs);
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        force.segment<3>(l.node_base[i]) = Eigen::Vector3d(load[i].x, load[i].y, load[i].z);
    }
    Eigen::VectorXd rhs(static_cast<Eigen::Index>(f.list.size()));
    for (std::size_t k = 0; k < f.list.size(); ++k) rhs(static_cast<Eigen::Index>(k)) = force(f.list[k]);
    const Eigen::VectorXd free_u = ldlt.solve(rhs);
    Eigen::VectorXd u = Eigen::VectorXd::Zero(l.dofs);
    for (std::size_t k = 0; k < f.list.size(); ++k) u(f.list[k]) = free_u(static_cast<Eigen::Index>(k));
    const Eigen::VectorXd reaction = full * u - force;
    StaticSolution s;
    s.reaction.assign(m.nodes.size(), Point3{});
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        s.translation.push_back(vec3(u, l.node_base[i]));
        s.rotation.push_back(is_truss(m) ? Point3{} : vec3(u, l.node_base[i] + 3));
        for (int k = 0; k < 3; ++k) {
            const int d = l.node_base[i] + k;
            if (!l.held[static_cast<std::size_t>(d)]) continue;
            (k == 0 ? s.reaction_sum.x : k == 1 ? s.reaction_sum.y : s.reaction_sum.z) += reaction(d);
            (k == 0 ? s.reaction[i].x : k == 1 ? s.reaction[i].y : s.reaction[i].z) = reaction(d);
        }
    }
    for (const Element& e : l.elements) s.members.push_back(member_forces(m, e, u));
    return s;
}

// The operator S·(−K_G)·Sᵀ with S = D^(-1/2)·L⁻¹·P from K = Pᵀ·L·D·Lᵀ·P:
// its eigenvalues are 1/λ of K·φ = −λ·K_G·φ, with φ = Sᵀ·ψ.
class StandardForm {
public:
    using Scalar = double;
    StandardForm(const Ldlt& ldlt, const SpMat& kg, const StopFlag* stop)
        : ldlt_(ldlt), kg_(kg), scale_(ldlt.vectorD().cwiseSqrt().cwiseInverse()), stop_(stop) {}
    Eigen::Index rows() const { return kg_.rows(); }
    Eigen::Index cols() const { return kg_.rows(); }
    Eigen::VectorXd mode(const Eigen::VectorXd& psi) const {
        Eigen::VectorXd w = scale_.cwiseProduct(psi);
        ldlt_.matrixU().solveInPlace(w);
        return ldlt_.permutationPinv() * w;
    }
    void perform_op(const double* x_in, double* y_out) const {
        check_stop(stop_);
        const Eigen::Map<const Eigen::VectorXd> x(x_in, rows());
        Eigen::VectorXd h = ldlt_.permutationP() * (-(kg_ * mode(x)));
        ldlt_.matrixL().solveInPlace(h);
        Eigen::Map<Eigen::VectorXd>(y_out, rows()) = scale_.cwiseProduct(h);
    }

private:
    const Ldlt& ldlt_;
    const SpMat& kg_;
    Eigen::VectorXd scale_;
    const StopFlag* stop_;
};

// The largest eigenvalue μ of −K_G·φ = μ·K·φ, its φ (free degrees of
// freedom) and, for the iterative solve, its vector ψ in the standard form
// (a start for the next solve; empty for the dense one).
struct LargestMu {
    double mu = 0.0;
    Eigen::VectorXd phi, psi;
};

// The scale of the eigenvalues μ: the largest |K_G(i,i)| / K(i,i). A μ not
// above 1e-12 of it is round-off of a zero: nothing buckles.
double mu_scale(const SpMat& k, const SpMat& kg) {
    const Eigen::VectorXd kd = k.diagonal();
    const Eigen::VectorXd gd = kg.diagonal();
    double scale = 0.0;
    for (Eigen::Index i = 0; i < kd.size(); ++i) scale = std::max(scale, std::abs(gd(i)) / kd(i));
    return scale;
}

// The standard form shifted by σ: its eigenvalues are μ + σ. Lanczos stops
// on a residual relative to the eigenvalue, which never comes when the
// largest μ is a cluster at zero (nothing, or almost nothing, in
// compression); shifted, the same residual is relative to σ.
class ShiftedForm {
public:
    using Scalar = double;
    ShiftedForm(const StandardForm& op, double shift) : op_(op), shift_(shift) {}
    Eigen::Index rows() const { return op_.rows(); }
    Eigen::Index cols() const { return op_.cols(); }
    void perform_op(const double* x_in, double* y_out) const {
        op_.perform_op(x_in, y_out);
        for (Eigen::Index i = 0; i < rows(); ++i) y_out[i] += shift_ * x_in[i];
    }

private:
    const StandardForm& op_;
    double shift_;
};

// The largest μ of the dense pencil, for small problems and as the last
// resort of the iterative solve.
LargestMu dense_largest_mu(const SpMat& k, const SpMat& kg) {
    const Eigen::Index n = k.rows();
    const Eigen::MatrixXd a = -Eigen::MatrixXd(kg);
    const Eigen::MatrixXd b = Eigen::MatrixXd(k);
    Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> es(a, b);
    if (es.info() != Eigen::Success) throw std::runtime_error("problem stabilnosti nije konvergirao");
    return {es.eigenvalues()(n - 1), es.eigenvectors().col(n - 1), {}};
}

// Problems up to this many free degrees of freedom are solved densely when
// the iterative solve does not converge (a second or two at most).
constexpr Eigen::Index DENSE_FALLBACK = 1500;

// One Lanczos solve for the largest eigenvalue of op (from start when one is
// given, else Spectra's own): its value and vector ψ, or none when the
// iteration breaks down or does not converge. A stop is passed on.
template <class Op>
std::optional<std::pair<double, Eigen::VectorXd>> try_largest(Op& op, Eigen::Index ncv, double tolerance,
                                                              const Eigen::VectorXd* start) {
    Spectra::SymEigsSolver<Op> eigs(op, 2, std::min(op.rows(), ncv));
    if (start) {
        eigs.init(start->data());
    } else {
        eigs.init();
    }
    try {
        eigs.compute(Spectra::SortRule::LargestAlge, 2000, tolerance, Spectra::SortRule::LargestAlge);
    } catch (const RunStopped&) {
        throw;
    } catch (const std::runtime_error&) {
        return std::nullopt;  // Spectra's breakdown of its small dense problem
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
    if (eigs.info() != Spectra::CompInfo::Successful) return std::nullopt;
    return std::pair<double, Eigen::VectorXd>{eigs.eigenvalues()(0), eigs.eigenvectors().col(0)};
}

LargestMu largest_mu(const Ldlt& ldlt, const SpMat& k, const SpMat& kg, const StopFlag* stop,
                     const Eigen::VectorXd& start) {
    const Eigen::Index n = k.rows();
    if (n <= 60) return dense_largest_mu(k, kg);
    StandardForm op(ldlt, kg, stop);
    // The previous combination's vector usually starts the iteration close to
    // the answer. Should the iteration break down from it (a start that spans
    // an invariant subspace) or not converge (the largest values clustered,
    // as on a symmetric dome under one-sided snow), it runs again from
    // Spectra's own start, then with a wider subspace, then shifted, then
    // densely.
    struct Attempt {
        bool warm;
        Eigen::Index ncv;
        double tolerance;
    };
    const bool warm = start.size() == n && start.norm() > 0.0;
    for (const Attempt& a : {Attempt{true, 12, 1e-8}, Attempt{false, 24, 1e-8}, Attempt{false, 80, 1e-7}}) {
        if (a.warm && !warm) continue;
        if (const auto r = try_largest(op, a.ncv, a.tolerance, a.warm ? &start : nullptr)) {
            return {r->first, op.mode(r->second), r->second};
        }
    }
    check_stop(stop);
    const double shift = mu_scale(k, kg);
    if (shift > 0.0) {
        ShiftedForm shifted(op, shift);
        if (const auto r = try_largest(shifted, 24, 1e-10, nullptr)) {
            return {r->first - shift, op.mode(r->second), r->second};
        }
    }
    if (n <= DENSE_FALLBACK) return dense_largest_mu(k, kg);
    throw std::runtime_error("problem stabilnosti nije konvergirao");
}

// The `count` largest eigenvalues μ of −K_G·φ = μ·K·φ, descending, and their
// φ (free degrees of freedom).
std::vector<std::pair<double, Eigen::VectorXd>> largest_mus(const Ldlt& ldlt, const SpMat& k, const SpMat& kg,
                                                            int count, const StopFlag* stop) {
    const Eigen::Index n = k.rows();
    const Eigen::Index want = std::min<Eigen::Index>(count, n);
    std::vector<std::pair<double, Eigen::VectorXd>> out;
    if (n <= 60) {
        const Eigen::MatrixXd a = -Eigen::MatrixXd(kg);
        const Eigen::MatrixXd b = Eigen::MatrixXd(k);
        Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> es(a, b);
        for (Eigen::Index i = 0; i < want; ++i) out.emplace_back(es.eigenvalues()(n - 1 - i), es.eigenvectors().col(n - 1 - i));
        return out;
    }
    StandardForm op(ldlt, kg, stop);
    const Eigen::Index nev = std::max<Eigen::Index>(4, want);
    const Eigen::Index ncv = std::min<Eigen::Index>(n, std::max<Eigen::Index>(40, 3 * nev));
    Spectra::SymEigsSolver<StandardForm> eigs(op, nev, ncv);
    eigs.init();
    eigs.compute(Spectra::SortRule::LargestAlge, 2000, 1e-10, Spectra::SortRule::LargestAlge);
    if (eigs.info() != Spectra::CompInfo::Successful) {
        throw std::runtime_error("problem stabilnosti nije konvergirao");
    }
    for (Eigen::Index i = 0; i < want; ++i) out.emplace_back(eigs.eigenvalues()(i), op.mode(eigs.eigenvectors().col(i)));
    return out;
}


Buckling describe_mode(const FrameModel& m, const Layout& l, const FreeDofs& f, double mu, const Eigen::VectorXd& phi) {
    Buckling b;
    if (!(mu > 0.0)) return b;
    b.factor = 1.0 / mu;
    Eigen::VectorXd u = Eigen::VectorXd::Zero(l.dofs);
    for (std::size_t k = 0; k < f.list.size(); ++k) u(f.list[k]) = phi(static_cast<Eigen::Index>(k));
    double joint = 0.0;
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        b.joint_mode.push_back(vec3(u, l.node_base[i]));
        joint = std::max(joint, norm(b.joint_mode.back()));
    }
    double inner = 0.0;
    for (const auto& [base, member] : l.inner) {
        const double v = norm(vec3(u, base));
        if (v > inner) {
            inner = v;
            b.member_of_largest = member;
        }
    }
    const double largest = std::max(joint, inner);
    if (largest > 0.0) {
        for (Point3& p : b.joint_mode) p = p / largest;
    }
    for (const auto& inner_point : l.inner) {
        const Point3 v = vec3(u, inner_point.first);
        b.inner_mode.push_back(largest > 0.0 ? v / largest : v);
    }
    b.joint_share = largest > 0.0 ? joint / largest : 1.0;
    b.joint = joint >= 0.5 * largest;
    return b;
}

}  // namespace

std::array<Point3, 3> member_axes(const Point3& a, const Point3& b, const Point3& up) {
    const Point3 d = b - a;
    const Point3 x = d / norm(d);
    Point3 z = up - dot(up, x) * x;
    if (!(norm(z) > 1e-9 * norm(up))) {
        const Point3 alt = std::abs(x.z) < 0.9 ? Point3{0.0, 0.0, 1.0} : Point3{1.0, 0.0, 0.0};
        z = alt - dot(alt, x) * x;
    }
    z = z / norm(z);
    return {x, cross(z, x), z};
}

std::vector<StaticSolution> solve_static(const FrameModel& model, const std::vector<std::vector<Point3>>& loads) {
    for (const auto& load : loads) {
        if (load.size() != model.nodes.size()) throw std::invalid_argument("opterećenje ne odgovara čvorovima");
    }
    const Layout l = make_layout(model, 1);
    const FreeDofs f = free_dofs(l);
    const SpMat full = assemble(model, l, false, {});
    const SpMat k = free_part(full, f);
    Ldlt ldlt;
    factorise(ldlt, k, l, f);
    std::vector<StaticSolution> out;
    for (const auto& load : loads) out.push_back(one_solution(model, l, f, full, ldlt, load));
    return out;
}

namespace {

// The `count` lowest buckling modes on one factorisation of K; a factor too
// small to tell from round-off is a mechanism, kept as 0 when asked for and
// left out otherwise.
std::vector<Buckling> lowest_modes(const FrameModel& model, const std::vector<double>& axial, int divisions,
                                   int count, bool keep_mechanism, const StopFlag* stop) {
    if (axial.size() != model.members.size()) throw std::invalid_argument("sile ne odgovaraju štapovima");
    if (divisions < 1) throw std::invalid_argument("broj delova štapa mora biti bar 1");
    const Layout l = make_layout(model, divisions);
    const FreeDofs f = free_dofs(l);
    const SpMat k = free_part(assemble(model, l, false, {}), f);
    const SpMat kg = free_part(assemble(model, l, true, axial), f);
    Ldlt ldlt;
    factorise(ldlt, k, l, f);
    check_stop(stop);
    std::vector<Buckling> out;
    const double floor = 1e-12 * mu_scale(k, kg);
    for (const auto& [mu, phi] : largest_mus(ldlt, k, kg, count, stop)) {
        if (mu > floor) {
            out.push_back(describe_mode(model, l, f, mu, phi));
        } else if (keep_mechanism) {
            out.push_back(describe_mode(model, l, f, 0.0, phi));
        }
    }
    return out;
}

// The geometric stiffness under a unit axial force in every member, on the
// free degrees of freedom: its pattern, and for each entry an element adds to
// it, where it goes among the pattern's values, its value and its member. The
// geometric stiffness is linear in the axial forces, so that of any set of
// forces is Σ N_m·G_m filled into the one pattern, with no assembly.
struct UnitGeometric {
    SpMat pattern;
    std::vector<int> position;
    std::vector<double> value;
    std::vector<std::uint32_t> member;
};

UnitGeometric unit_geometric(const FrameModel& m, const Layout& l, const FreeDofs& f) {
    UnitGeometric g;
    Triplets triplets;
    std::vector<std::pair<int, int>> places;
    for (const Element& e : l.elements) {
        const std::vector<int> dofs = element_dofs(e, is_truss(m));
        const Eigen::MatrixXd k = element_matrix(m, e, true, 1.0);
        for (std::size_t i = 0; i < dofs.size(); ++i) {
            const int fi = f.index[static_cast<std::size_t>(dofs[i])];
            if (fi < 0) continue;
            for (std::size_t j = 0; j < dofs.size(); ++j) {
                const int fj = f.index[static_cast<std::size_t>(dofs[j])];
                const double v = k(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j));
                if (fj < 0 || v == 0.0) continue;
                triplets.emplace_back(fi, fj, 1.0);
                places.emplace_back(fi, fj);
                g.value.push_back(v);
                g.member.push_back(static_cast<std::uint32_t>(e.member));
            }
        }
    }
    const auto n = static_cast<Eigen::Index>(f.list.size());
    g.pattern.resize(n, n);
    g.pattern.setFromTriplets(triplets.begin(), triplets.end());
    g.pattern.makeCompressed();
    const int* outer = g.pattern.outerIndexPtr();
    const int* inner = g.pattern.innerIndexPtr();
    g.position.reserve(places.size());
    for (const auto& [row, col] : places) {
        const int* at = std::lower_bound(inner + outer[col], inner + outer[col + 1], row);
        g.position.push_back(static_cast<int>(at - inner));
    }
    return g;
}

// Takes the unit geometric stiffness and each member's axial force; gives
// the geometric stiffness of those forces. O(entries).
SpMat geometric_of(const UnitGeometric& g, const std::vector<double>& axial) {
    SpMat kg = g.pattern;
    double* values = kg.valuePtr();
    std::fill(values, values + kg.nonZeros(), 0.0);
    for (std::size_t t = 0; t < g.position.size(); ++t) values[g.position[t]] += axial[g.member[t]] * g.value[t];
    return kg;
}

}  // namespace

Buckling buckling_factor(const FrameModel& model, const std::vector<double>& axial, int divisions,
                         const StopFlag* stop) {
    return lowest_modes(model, axial, divisions, 1, true, stop).front();
}

std::vector<Buckling> buckling_modes(const FrameModel& model, const std::vector<double>& axial, int divisions,
                                     int count, const StopFlag* stop) {
    return lowest_modes(model, axial, divisions, count, false, stop);
}

std::vector<Buckling> buckling_factors(const FrameModel& model, const std::vector<std::vector<double>>& axial_sets,
                                       int divisions, const StopFlag* stop) {
    for (const std::vector<double>& axial : axial_sets) {
        if (axial.size() != model.members.size()) throw std::invalid_argument("sile ne odgovaraju štapovima");
    }
    if (divisions < 1) throw std::invalid_argument("broj delova štapa mora biti bar 1");
    const Layout l = make_layout(model, divisions);
    const FreeDofs f = free_dofs(l);
    const SpMat k = free_part(assemble(model, l, false, {}), f);
    Ldlt ldlt;
    factorise(ldlt, k, l, f);
    const UnitGeometric unit = unit_geometric(model, l, f);
    std::vector<Buckling> out;
    Eigen::VectorXd start;
    for (const std::vector<double>& axial : axial_sets) {
        check_stop(stop);
        // Members all in tension stiffen the frame: nothing can buckle.
        if (std::none_of(axial.begin(), axial.end(), [](double a) { return a < 0.0; })) {
            out.emplace_back();
            continue;
        }
        const SpMat kg = geometric_of(unit, axial);
        const LargestMu r = largest_mu(ldlt, k, kg, stop, start);
        out.push_back(describe_mode(model, l, f, r.mu > 1e-12 * mu_scale(k, kg) ? r.mu : 0.0, r.phi));
        if (r.mu > 0.0) start = r.psi;
    }
    return out;
}

}  // namespace sarvel
