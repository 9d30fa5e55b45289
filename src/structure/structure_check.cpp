#include "structure/structure_check.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace sarvel {
namespace {

// A strut's utilisation in one combination.
double utilisation(const StructureSettings& s, const StrutCheck& c, const MemberForces& f, bool truss) {
    const double a = s.section.area;
    const double ft = s.material.f_t * 1000.0, fc = s.material.f_c * 1000.0;
    if (truss) return f.n >= 0.0 ? f.n / (a * ft) : -f.n / (c.chi * a * fc);
    const double chi = f.n < 0.0 ? c.chi : 1.0;
    const double fs = f.n < 0.0 ? fc : ft;
    double u = 0.0;
    for (std::size_t end = 0; end < 2; ++end) {
        const double v = std::abs(f.n) / (chi * a * fs) + std::abs(f.my[end]) / (s.section.wy * fs) +
                         std::abs(f.mz[end]) / (s.section.wz * fs);
        u = std::max(u, v);
    }
    return u;
}

void raise(Extreme& e, double value, std::size_t where, std::size_t combination) {
    if (value > e.value) e = {value, where, combination};
}

void check_struts(StructureCheck& out, const FabricationPack& pack, const StructureSettings& s,
                  const std::vector<StaticSolution>& solutions) {
    const bool truss = s.hubs == HubKind::pinned;
    out.struts.resize(pack.struts.size());
    for (std::size_t i = 0; i < pack.struts.size(); ++i) {
        StrutCheck& c = out.struts[i];
        c.kind = pack.strut_kinds[pack.struts[i].kind].name;
        c.chi = buckling_reduction(s.section, s.material, pack.struts[i].length);
        for (std::size_t k = COMB_K1; k <= COMB_K3; ++k) {
            const MemberForces& f = solutions[k].members[i];
            c.n[k - COMB_K1] = f.n;
            const double u = utilisation(s, c, f, truss);
            if (k == COMB_K1 || u > c.utilisation) {
                c.utilisation = u;
                c.governing = k;
            }
            raise(out.tension, f.n, i, k);
            raise(out.compression, -f.n, i, k);
            for (std::size_t end = 0; end < 2; ++end) {
                c.my = std::max(c.my, std::abs(f.my[end]));
                c.mz = std::max(c.mz, std::abs(f.mz[end]));
                if (!truss) raise(out.hub_moment, std::hypot(f.my[end], f.mz[end]), i, k);
            }
        }
        raise(out.utilisation, c.utilisation, i, c.governing);
    }
    out.compression.value = -out.compression.value;
}

void check_deflection(StructureCheck& out, const FabricationPack& pack, const StaticSolution& d) {
    out.deflected = d.translation;
    for (std::size_t c = 0; c < d.translation.size(); ++c) raise(out.deflection, norm(d.translation[c]), c, COMB_D);
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        const Point3& p = pack.connectors[c].position;
        x0 = c == 0 ? p.x : std::min(x0, p.x);
        x1 = c == 0 ? p.x : std::max(x1, p.x);
        y0 = c == 0 ? p.y : std::min(y0, p.y);
        y1 = c == 0 ? p.y : std::max(y1, p.y);
    }
    out.span = std::max(x1 - x0, y1 - y0);
}

StabilityCheck describe(const Buckling& b) {
    StabilityCheck s;
    s.factor = b.factor;
    s.joint = b.joint;
    s.strut = b.member_of_largest;
    std::vector<std::size_t> order(b.joint_mode.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto moves = [&](std::size_t c) { return norm(b.joint_mode[c]); };
    const std::size_t few = std::min<std::size_t>(3, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<long>(few), order.end(),
                      [&](std::size_t a, std::size_t c) { return moves(a) > moves(c) || (moves(a) == moves(c) && a < c); });
    s.connectors.assign(order.begin(), order.begin() + static_cast<long>(few));
    return s;
}

std::vector<double> axial_forces(const StaticSolution& s) {
    std::vector<double> n;
    for (const MemberForces& f : s.members) n.push_back(f.n);
    return n;
}

// The hinged-hub factor: the pin-jointed truss under its own K1 forces.
StabilityCheck hinged_factor(const FrameModel& frame, const std::vector<Point3>& k1, const StopFlag* stop) {
    FrameModel truss = frame;
    truss.hubs = HubKind::pinned;
    try {
        const StaticSolution s = solve_static(truss, {k1}).front();
        return describe(buckling_factor(truss, axial_forces(s), 1, stop));
    } catch (const MechanismError& e) {
        StabilityCheck m;
        m.factor = 0.0;
        m.connectors = e.free_nodes;
        return m;
    }
}

}  // namespace

double buckling_reduction(const Section& section, const Material& material, double length) {
    const double i = std::min(section.iy, section.iz);
    const double ncr = std::numbers::pi * std::numbers::pi * material.e_b * 1000.0 * i / (length * length);
    const double slender = std::sqrt(section.area * material.f_c * 1000.0 / ncr);
    const double phi = 0.5 * (1.0 + material.beta * (slender - material.lambda0) + slender * slender);
    return std::min(1.0, 1.0 / (phi + std::sqrt(phi * phi - slender * slender)));
}

StructureCheck check_structure(const FabricationPack& pack, const std::vector<Point3>& vertices,
                               const std::vector<TriangleIndices>& triangles, const StructureSettings& settings,
                               const StopFlag* stop) {
    StructureCheck out;
    out.frame = structure_frame(pack, settings);
    for (const unsigned h : out.frame.held) out.supports += h != 0 ? 1 : 0;
    out.loads = structure_loads(pack, vertices, triangles, settings);
    const auto& loads = out.loads;
    check_stop(stop);
    const std::vector<StaticSolution> solutions =
        solve_static(out.frame, std::vector<std::vector<Point3>>(loads.begin(), loads.end()));
    for (std::size_t k = 0; k < LOAD_SETS; ++k) {
        for (const Point3& f : loads[k]) out.total_load[k] = out.total_load[k] + f;
        out.reaction_sum[k] = solutions[k].reaction_sum;
    }
    check_struts(out, pack, settings, solutions);
    check_deflection(out, pack, solutions[COMB_D]);
    for (const Strut& s : pack.struts) out.mass += settings.material.density * settings.section.area * s.length;
    check_stop(stop);
    const int divisions = settings.hubs == HubKind::pinned ? 1 : 4;
    out.stability = describe(buckling_factor(out.frame, axial_forces(solutions[COMB_K1]), divisions, stop));
    check_stop(stop);
    out.hinged = settings.hubs == HubKind::pinned ? out.stability : hinged_factor(out.frame, loads[COMB_K1], stop);
    return out;
}

double strut_end_force(const StrutCheck& strut) {
    double force = 0.0;
    for (const double n : strut.n) force = std::max(force, std::fabs(n));
    return force;
}

JointCheck check_joints(const StructureCheck& check, const StructureSettings& settings) {
    JointCheck out;
    if (!(settings.end_capacity > 0.0)) return out;
    out.capacity = settings.end_capacity;
    out.utilisation = 0.0;
    for (std::size_t s = 0; s < check.struts.size(); ++s) {
        const double force = strut_end_force(check.struts[s]);
        if (force / out.capacity > out.utilisation) out = {force / out.capacity, s, force, out.capacity};
    }
    return out;
}

}  // namespace sarvel
