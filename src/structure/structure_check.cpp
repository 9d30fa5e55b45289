/*
 * Solves the load cases once, builds each combination as a weighted sum of them, and reduces the
 * results to utilisations, deflections, reactions and a verdict. check_structure runs the steps
 * and fills one StructureCheck that the helpers pass along. Its combinations and the local list of
 * solutions run in parallel, so an index k means the same combination in both and in every stored
 * combination field. Buckling factors have to be known before the struts are checked, because the
 * moment amplifiers come from them. Finite loads are required before solving and finite extremes
 * at the end. The verdict and the joint check only read the finished result.
 */
#include "structure/structure_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>

#include "common/number_format.h"

namespace sarvel {
namespace {

// Σ factor·solution of the cases, for everything the solver gives.
StaticSolution combine(const std::vector<StaticSolution>& cases, const Combination& c) {
    // Superposition holds because the statics are linear, so no combination needs a solve of its
    // own. The first case sets the sizes: cases must not be empty and all must come from the same
    // model.
    StaticSolution out;
    const StaticSolution& first = cases.front();
    out.translation.assign(first.translation.size(), Point3{});
    out.rotation.assign(first.rotation.size(), Point3{});
    out.reaction.assign(first.reaction.size(), Point3{});
    out.members.assign(first.members.size(), MemberForces{});
    // Each term indexes the case list directly, so cases has to keep the order in which the
    // combinations were made.
    for (const auto& [index, f] : c.terms) {
        const StaticSolution& s = cases[index];
        for (std::size_t i = 0; i < s.translation.size(); ++i) {
            out.translation[i] = out.translation[i] + f * s.translation[i];
            out.rotation[i] = out.rotation[i] + f * s.rotation[i];
            out.reaction[i] = out.reaction[i] + f * s.reaction[i];
        }
        for (std::size_t m = 0; m < s.members.size(); ++m) {
            MemberForces& o = out.members[m];
            const MemberForces& a = s.members[m];
            o.n += f * a.n;
            for (std::size_t e = 0; e < 2; ++e) {
                o.mx[e] += f * a.mx[e];
                o.my[e] += f * a.my[e];
                o.mz[e] += f * a.mz[e];
            }
        }
        out.reaction_sum = out.reaction_sum + f * s.reaction_sum;
    }
    return out;
}

// A strut's utilisation in one ultimate combination, its moments multiplied
// by amp. Timber: the interaction of axial force and bending in both planes
// with k_m 0.7 for rectangles (1 otherwise) and χ of the plane in
// compression; metals: |N|/(χ·A·f) + |M_y|/(W_y·f) + |M_z|/(W_z·f).
double utilisation(const StructureSettings& s, const StrutCheck& c, const MemberForces& f, double amp, bool truss) {
    const double a = s.section.area;
    // Forces are in kN, so the factor 1000 brings the strengths to kN per unit area.
    const double ft = s.material.f_t * 1000.0, fc = s.material.f_c * 1000.0;
    // A pinned strut carries axial force only, so amp and the moments are left out. Compression is
    // reduced by chi, the value about the weaker axis.
    if (truss) return f.n >= 0.0 ? f.n / (a * ft) : -f.n / (c.chi * a * fc);
    const bool compressed = f.n < 0.0;
    double u = 0.0;
    // Both ends are tried, since the moments differ between them while the axial force is the
    // same; the worse end counts.
    for (std::size_t end = 0; end < 2; ++end) {
        const double my = amp * std::abs(f.my[end]) / s.section.wy;
        const double mz = amp * std::abs(f.mz[end]) / s.section.wz;
        if (s.material.timber) {
            const double fm = s.material.f_m * 1000.0;
            const double km = s.section.shape == SectionShape::rect ? 0.7 : 1.0;
            const double axial_y = compressed ? -f.n / (a * c.chi_y * fc) : f.n / (a * ft);
            const double axial_z = compressed ? -f.n / (a * c.chi_z * fc) : f.n / (a * ft);
            // With axial 0.3, my/fm 0.4, mz/fm 0.2 and km 0.7 the first sum is 0.3 + 0.4 + 0.14 =
            // 0.84 and the second 0.3 + 0.28 + 0.2 = 0.78, so 0.84 governs.
            u = std::max({u, axial_y + my / fm + km * mz / fm, axial_z + km * my / fm + mz / fm});
        } else {
            const double fs = compressed ? fc : ft;
            // Tension cannot buckle a strut, so the reduction applies in compression only.
            const double chi = compressed ? c.chi : 1.0;
            u = std::max(u, std::abs(f.n) / (chi * a * fs) + my / fs + mz / fs);
        }
    }
    return u;
}

// Keeps the first of equal values, and a value that is not above the starting 0 leaves where and
// combination at 0.
void raise(Extreme& e, double value, std::size_t where, std::size_t combination) {
    if (value > e.value) e = {value, where, combination};
}

// Needs the amplifier of each ultimate combination to be set already. Fills one StrutCheck per
// strut and, in the same pass, the extremes of each combination and of the whole structure.
void check_struts(StructureCheck& out, const FabricationPack& pack, const StructureSettings& s,
                  const std::vector<StaticSolution>& solutions) {
    const bool truss = s.hubs == HubKind::pinned;
    out.struts.resize(pack.struts.size());
    for (std::size_t i = 0; i < pack.struts.size(); ++i) {
        StrutCheck& c = out.struts[i];
        c.kind = pack.strut_kinds[pack.struts[i].kind].name;
        const double len = pack.struts[i].length;
        c.chi = buckling_reduction(s.section, s.material, len);
        // Timber interaction needs the reduction of each plane separately; the metals and the
        // truss use the weaker-axis value above.
        c.chi_y = buckling_reduction(s.section, s.material, len, s.section.iy);
        c.chi_z = buckling_reduction(s.section, s.material, len, s.section.iz);
        // The range starts from the first ultimate force and not from 0, so a strut with forces 5
        // and 12 kN gets n_min 5 and does not appear to reach zero.
        bool first = true;
        for (std::size_t k = 0; k < out.combinations.size(); ++k) {
            CombinationCheck& comb = out.combinations[k];
            if (comb.combination.state != LimitState::ultimate) continue;
            // An infinite amplifier means a buckling factor of 1 or less. The moments are then
            // taken unamplified, which keeps the utilisation finite; the low factor is reported by
            // the stability result.
            const double amp = std::isfinite(comb.amplifier) ? comb.amplifier : 1.0;
            const MemberForces& f = solutions[k].members[i];
            c.n_min = first ? f.n : std::min(c.n_min, f.n);
            c.n_max = first ? f.n : std::max(c.n_max, f.n);
            const double u = utilisation(s, c, f, amp, truss);
            if (first || u > c.utilisation) {
                c.utilisation = u;
                c.governing = k;
            }
            first = false;
            raise(comb.utilisation, u, i, k);
            raise(out.tension, f.n, i, k);
            // Compression is gathered as a positive size so that raise can look for the largest,
            // and gets its negative sign back after the loop.
            raise(out.compression, -f.n, i, k);
            for (std::size_t end = 0; end < 2; ++end) {
                c.my = std::max(c.my, amp * std::abs(f.my[end]));
                c.mz = std::max(c.mz, amp * std::abs(f.mz[end]));
                // In a truss the hub moment stays 0.
                if (!truss) raise(out.hub_moment, amp * std::hypot(f.my[end], f.mz[end]), i, k);
            }
        }
        raise(out.utilisation, c.utilisation, i, c.governing);
    }
    out.compression.value = -out.compression.value;
}

// The final deflection of the characteristic combinations: their own plus
// k_def times that of the quasi-permanent combination.
void check_deflection(StructureCheck& out, const FabricationPack& pack, const StructureSettings& s,
                      const std::vector<StaticSolution>& solutions) {
    // Service classes count from 1, the table from 0.
    const double k_def = s.material.k_def[static_cast<std::size_t>(s.service_class - 1)];
    std::size_t permanent = 0;
    for (std::size_t k = 0; k < out.combinations.size(); ++k) {
        if (out.combinations[k].combination.state == LimitState::quasi_permanent) permanent = k;
    }
    for (std::size_t k = 0; k < out.combinations.size(); ++k) {
        CombinationCheck& comb = out.combinations[k];
        if (comb.combination.state != LimitState::characteristic) continue;
        // A copy, because the creep part is added in place while the solutions are shared with the
        // other checks.
        std::vector<Point3> u = solutions[k].translation;
        for (std::size_t c = 0; c < u.size(); ++c) {
            // The displacements are added as vectors before the length is taken, so opposite
            // movements cancel. With k_def 0.6, 10 mm and a permanent 5 mm in the same direction
            // give 13 mm.
            u[c] = u[c] + k_def * solutions[permanent].translation[c];
            raise(comb.deflection, norm(u[c]), c, k);
        }
        // The empty test takes the first characteristic combination even when nothing moves, so
        // deflected gets an entry per connector.
        if (comb.deflection.value > out.deflection.value || out.deflected.empty()) {
            out.deflection = comb.deflection;
            out.deflected = u;
        }
    }
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        const Point3& p = pack.connectors[c].position;
        x0 = c == 0 ? p.x : std::min(x0, p.x);
        x1 = c == 0 ? p.x : std::max(x1, p.x);
        y0 = c == 0 ? p.y : std::min(y0, p.y);
        y1 = c == 0 ? p.y : std::max(y1, p.y);
    }
    // The span is the larger plan extent, not a diagonal: a plan of 12 by 10 m with a limit of 300
    // allows 12 / 300 = 0.04 m.
    out.span = std::max(x1 - x0, y1 - y0);
    out.deflection_limit = out.span / s.defl_limit;
}

// Per support over the ultimate combinations: the largest down, up and
// horizontal force, and the tension of a base ring tying the supports: the
// outward horizontal thrust over 2·sin(π/supports), as in a regular polygon.
void check_reactions(StructureCheck& out, const std::vector<StaticSolution>& solutions) {
    std::vector<std::size_t> supports;
    Point3 centre{};
    for (std::size_t i = 0; i < out.frame.nodes.size(); ++i) {
        if (out.frame.held[i] == 0) continue;
        supports.push_back(i);
        centre = centre + out.frame.nodes[i];
    }
    // Without supports the mean position below would divide by zero.
    if (supports.empty()) return;
    centre = centre / static_cast<double>(supports.size());
    // Six supports give 1 / (2·sin 30°) = 1, twelve give about 1.93. Fewer than three form no
    // polygon, so their ring force is 0.
    const double ring_share =
        supports.size() >= 3 ? 1.0 / (2.0 * std::sin(std::numbers::pi / static_cast<double>(supports.size()))) : 0.0;
    for (const std::size_t i : supports) {
        SupportReaction r;
        r.connector = i;
        Point3 radial = out.frame.nodes[i] - centre;
        // Only the plan direction matters for the thrust, so height differences between supports
        // are dropped before normalising.
        radial.z = 0.0;
        const double len = norm(radial);
        // A support exactly at the centre keeps a zero direction, and with it a ring force of 0.
        if (len > 0.0) radial = radial / len;
        for (std::size_t k = 0; k < out.combinations.size(); ++k) {
            if (out.combinations[k].combination.state != LimitState::ultimate) continue;
            const Point3& f = solutions[k].reaction[i];
            // The reaction is the force of the support on the dome, so a positive z means the dome
            // presses down and a negative one that it lifts.
            if (f.z > r.down) r.down = f.z, r.down_combination = k;
            if (-f.z > r.up) r.up = -f.z, r.up_combination = k;
            r.horizontal = std::max(r.horizontal, std::hypot(f.x, f.y));
            // The support pushes inward when the dome thrusts outward, hence the minus. An inward
            // thrust gives a negative value and leaves the ring tension as it was.
            r.ring = std::max(r.ring, -(f.x * radial.x + f.y * radial.y) * ring_share);
        }
        raise(out.uplift, r.up, i, r.up_combination);
        out.reactions.push_back(r);
    }
}

// Turns a solver result into the stored form and ranks the connectors by how far they move in the
// mode.
StabilityCheck describe(const Buckling& b, std::size_t combination) {
    StabilityCheck s;
    s.factor = b.factor;
    s.joint = b.joint;
    s.strut = b.member_of_largest;
    s.combination = combination;
    s.mode = b.joint_mode;
    std::vector<std::size_t> order(b.joint_mode.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto moves = [&](std::size_t c) { return norm(b.joint_mode[c]); };
    const std::size_t few = std::min<std::size_t>(3, order.size());
    // Only the leading three need sorting. Equal movements, common in a symmetric dome, are
    // ordered by index so that the same mode gives the same list.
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

std::vector<std::size_t> ultimate(const StructureCheck& c) {
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < c.combinations.size(); ++k) {
        if (c.combinations[k].combination.state == LimitState::ultimate) out.push_back(k);
    }
    return out;
}

// The buckling factor of every ultimate combination of the model (static
// forces on its mean stiffness, the factor on its stiffness for stability);
// the combinations' static solutions of this model are given.
std::vector<StabilityCheck> factors(const StructureCheck& c, const FrameModel& model, const Material& material,
                                    const std::vector<StaticSolution>& solutions, const StopFlag* stop) {
    // axial, b and the returned list all follow the order of uls, which is how a factor finds its
    // combination again.
    const std::vector<std::size_t> uls = ultimate(c);
    std::vector<std::vector<double>> axial;
    for (const std::size_t k : uls) axial.push_back(axial_forces(solutions[k]));
    // A frame member is split so that it can bend between its hubs in the buckling mode; a truss
    // member stays one element.
    const int divisions = model.hubs == HubKind::pinned ? 1 : 4;
    const std::vector<Buckling> b = buckling_factors(stability_frame(model, material), axial, divisions, stop);
    std::vector<StabilityCheck> out;
    for (std::size_t i = 0; i < uls.size(); ++i) out.push_back(describe(b[i], uls[i]));
    return out;
}

// Solves the given model anew for all cases. The solutions in check_structure belong to the model
// asked for and cannot serve the truss.
std::vector<StaticSolution> combination_solutions(const StructureCheck& c, const FrameModel& model) {
    std::vector<std::vector<Point3>> forces;
    for (const LoadCase& lc : c.cases) forces.push_back(lc.forces);
    const std::vector<StaticSolution> cases = solve_static(model, forces);
    std::vector<StaticSolution> out;
    for (const CombinationCheck& k : c.combinations) out.push_back(combine(cases, k.combination));
    return out;
}

// The pin-jointed truss's factors; 0 for every combination when it is a mechanism.
std::vector<StabilityCheck> hinged_factors(const StructureCheck& c, const Material& material, const StopFlag* stop) {
    // Works on a copy, so the stored frame keeps the hubs asked for.
    FrameModel truss = c.frame;
    truss.hubs = HubKind::pinned;
    // The static solve sits inside the try as well, because a mechanism can already show there.
    try {
        return factors(c, truss, material, combination_solutions(c, truss), stop);
    } catch (const MechanismError& e) {
        std::vector<StabilityCheck> out;
        for (const std::size_t k : ultimate(c)) {
            StabilityCheck m;
            // One zero entry per ultimate combination keeps the list as long as that of the
            // stiff-hub factors, with which check_structure pairs it by index. The connectors are
            // here the nodes found free to move.
            m.factor = 0.0;
            m.connectors = e.free_nodes;
            m.combination = k;
            out.push_back(m);
        }
        return out;
    }
}

// Uniform and drifted snow share one option. The names must keep their two leading dashes, which
// require_finite_loads skips to print the bare name.
const char* option_of(CaseKind kind) {
    return kind == CaseKind::permanent ? "--gp" : kind == CaseKind::wind ? "--qp" : "--sk";
}

double setting_of(CaseKind kind, const StructureSettings& s) {
    return kind == CaseKind::permanent ? s.gp : kind == CaseKind::wind ? s.qp : s.sk;
}

// Every case's forces and total finite, else the option that made them not.
void require_finite_loads(const StructureCheck& c, const StructureSettings& s) {
    for (std::size_t k = 0; k < c.cases.size(); ++k) {
        const Point3& t = c.case_total[k];
        bool finite = std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z);
        for (const Point3& f : c.cases[k].forces) finite = finite && std::isfinite(norm(f));
        if (finite) continue;
        const CaseKind kind = c.cases[k].kind;
        throw std::invalid_argument(std::string(option_of(kind)) + ": slučaj " + c.cases[k].name +
                                    " daje silu koja nije konačan broj (" + std::string(option_of(kind) + 2) + " = " +
                                    format_double(setting_of(kind, s)) + " kN/m², ukupno " + format_double(t.x) +
                                    ", " + format_double(t.y) + ", " + format_double(t.z) + " kN)");
    }
}

// The buckling factor is not in the list, since infinity is a valid result there: nothing buckles.
void require_finite_results(const StructureCheck& c) {
    const std::pair<const char*, double> results[] = {
        {"najveća iskorišćenost", c.utilisation.value}, {"najveći ugib (m)", c.deflection.value},
        {"najveće zatezanje (kN)", c.tension.value},    {"najveći pritisak (kN)", c.compression.value},
        {"najveće odizanje (kN)", c.uplift.value},       {"najveći moment u čvoru (kNm)", c.hub_moment.value}};
    for (const auto& [name, value] : results) {
        if (!std::isfinite(value)) {
            throw std::runtime_error(std::string("rezultat provere nije konačan broj: ") + name + " = " +
                                     format_double(value));
        }
    }
}

}  // namespace

double buckling_reduction(const Section& section, const Material& material, double length, double i) {
    const double ncr = std::numbers::pi * std::numbers::pi * material.e_b * 1000.0 * i / (length * length);
    const double slender = std::sqrt(section.area * material.f_c_k * 1000.0 / ncr);
    const double beta = imperfection_factor(material, section);
    const double phi = 0.5 * (1.0 + beta * (slender - material.lambda0) + slender * slender);
    // With slenderness 1, β 0.1 and λ₀ 0.3, phi is 0.5·(1 + 0.07 + 1) = 1.035 and the result 1 /
    // (1.035 + 0.267) ≈ 0.77. A slenderness of 0.2 would give about 1.01, which the cap brings to
    // 1.
    return std::min(1.0, 1.0 / (phi + std::sqrt(phi * phi - slender * slender)));
}

double buckling_reduction(const Section& section, const Material& material, double length) {
    return buckling_reduction(section, material, length, std::min(section.iy, section.iz));
}

double moment_amplifier(double lambda) {
    // Written as a negation so that NaN also gives infinity.
    if (!(lambda > 1.0)) return std::numeric_limits<double>::infinity();
    // A factor of 5 gives 1 / (1 - 0.2) = 1.25. From 10 on the increase is dropped, so the value
    // steps from about 1.11 to 1.
    return lambda < 10.0 ? 1.0 / (1.0 - 1.0 / lambda) : 1.0;
}

std::string combination_name(const StructureCheck& check, std::size_t index) {
    return index < check.combinations.size() ? check.combinations[index].combination.name : "?";
}

std::size_t combination_index(const StructureCheck& check, const std::string& name) {
    for (std::size_t k = 0; k < check.combinations.size(); ++k) {
        if (check.combinations[k].combination.name == name) return k;
    }
    throw std::invalid_argument("nema kombinacije '" + name + "'");
}

std::vector<Point3> combination_loads(const StructureCheck& check, const std::string& name) {
    return combination_loads(check.cases, check.combinations[combination_index(check, name)].combination);
}

std::string plain_number(double x) {
    char buffer[32];
    // to_chars writes no terminator, so the string ends at the returned pointer. It picks the
    // shorter notation, so 100000 becomes 1e+05.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, r.ptr);
}

std::string structure_verdict(const StructureCheck& c, const StructureSettings& s) {
    // Rounds to three decimals; adding 0.0 turns a negative zero into a plain one. Only the text
    // is rounded, the tests below use the full values.
    const auto three = [](double x) { return format_double(std::nearbyint(x * 1000.0) / 1000.0 + 0.0); };
    std::vector<std::string> failed, passed;
    const std::string util = "iskorišćenost " + three(c.utilisation.value);
    (c.utilisation.value > 1.0 ? failed : passed).push_back(util + (c.utilisation.value > 1.0 ? " > 1" : " ≤ 1"));
    const std::string lambda = std::isfinite(c.stability.factor) ? three(c.stability.factor) : "∞";
    // An infinite factor passes and is printed as ∞.
    const bool stable = !(c.stability.factor < s.stability_target);
    (stable ? passed : failed)
        .push_back("λ " + lambda + (stable ? " ≥ " : " < ") + plain_number(s.stability_target));
    const bool stiff = c.deflection.value <= c.deflection_limit;
    (stiff ? passed : failed)
        .push_back("ugib " + three(c.deflection.value * 1000.0) + " mm" + (stiff ? " ≤ " : " > ") + "raspon/" +
                   plain_number(s.defl_limit) + " = " + three(c.deflection_limit * 1000.0) + " mm");
    std::string out = failed.empty() ? "zadovoljava pojednostavljenu proveru (" : "ne zadovoljava: ";
    // A failed verdict names only the criteria that failed, a passed one names all three.
    const std::vector<std::string>& said = failed.empty() ? passed : failed;
    for (std::size_t i = 0; i < said.size(); ++i) out += (i ? ", " : "") + said[i];
    return out + (failed.empty() ? "); " : "; ") + NOT_AN_ENGINEERS_DESIGN;
}

StructureCheck check_structure(const FabricationPack& pack, const std::vector<Point3>& vertices,
                               const std::vector<TriangleIndices>& triangles, const StructureSettings& settings,
                               const StopFlag* stop) {
    StructureCheck out;
    out.frame = structure_frame(pack, settings);
    out.stability_frame = stability_frame(out.frame, settings.material);
    for (const unsigned h : out.frame.held) out.supports += h != 0 ? 1 : 0;
    out.cases = structure_cases(pack, vertices, triangles, settings);
    for (const LoadCase& c : out.cases) {
        Point3 t{};
        for (const Point3& f : c.forces) t = t + f;
        out.case_total.push_back(t);
    }
    require_finite_loads(out, settings);
    // This order fixes the index of every combination; solutions is filled by the same sequence
    // below.
    for (const Combination& c : structure_combinations(out.cases)) {
        CombinationCheck k;
        k.combination = c;
        for (const Point3& f : combination_loads(out.cases, c)) k.total_load = k.total_load + f;
        out.combinations.push_back(k);
    }
    check_stop(stop);
    std::vector<std::vector<Point3>> forces;
    for (const LoadCase& lc : out.cases) forces.push_back(lc.forces);
    const std::vector<StaticSolution> cases = solve_static(out.frame, forces);
    for (const StaticSolution& s : cases) out.case_reaction_sum.push_back(s.reaction_sum);
    std::vector<StaticSolution> solutions;
    for (CombinationCheck& k : out.combinations) {
        solutions.push_back(combine(cases, k.combination));
        k.reaction_sum = solutions.back().reaction_sum;
    }
    check_stop(stop);
    const std::vector<StabilityCheck> lambdas = factors(out, out.frame, settings.material, solutions, stop);
    // With pinned hubs the structure is already the truss, so its factors are reused and not
    // solved again.
    const std::vector<StabilityCheck> hinged =
        settings.hubs == HubKind::pinned ? lambdas : hinged_factors(out, settings.material, stop);
    for (std::size_t i = 0; i < lambdas.size(); ++i) {
        CombinationCheck& k = out.combinations[lambdas[i].combination];
        k.stability = lambdas[i];
        k.hinged = hinged[i];
        // Truss members have no moments to amplify.
        k.amplifier = settings.hubs == HubKind::pinned ? 1.0 : moment_amplifier(k.stability.factor);
        // The first entry is taken regardless, because a factor of infinity would never be below
        // the initial infinity and the combination and mode would be lost.
        if (i == 0 || lambdas[i].factor < out.stability.factor) out.stability = lambdas[i];
        if (i == 0 || hinged[i].factor < out.hinged.factor) out.hinged = hinged[i];
    }
    check_struts(out, pack, settings, solutions);
    check_deflection(out, pack, settings, solutions);
    check_reactions(out, solutions);
    for (const Strut& s : pack.struts) out.mass += settings.material.density * settings.section.area * s.length;
    require_finite_results(out);
    return out;
}

// A range from -30 to 12 kN gives 30: the sign does not matter to the fasteners.
double strut_end_force(const StrutCheck& strut) { return std::max(std::fabs(strut.n_min), std::fabs(strut.n_max)); }

JointCheck check_joints(const StructureCheck& check, const StructureSettings& settings) {
    JointCheck out;
    // Zero, negative and NaN capacities all count as not given, and the NaN defaults are returned.
    if (!(settings.end_capacity > 0.0)) return out;
    out.capacity = settings.end_capacity;
    // Replaces the NaN default, against which every comparison below would be false.
    out.utilisation = 0.0;
    for (std::size_t s = 0; s < check.struts.size(); ++s) {
        const double force = strut_end_force(check.struts[s]);
        if (force / out.capacity > out.utilisation) out = {force / out.capacity, s, force, out.capacity};
    }
    return out;
}

}  // namespace sarvel
