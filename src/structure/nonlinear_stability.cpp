#include "structure/nonlinear_stability.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/number_format.h"
#include "structure/arc_length.h"
#include "structure/structure_files.h"

namespace sarvel {
namespace {

// An imperfection shape: the connectors' offsets and those of the struts'
// inner points beyond the straight line between their ends (empty: none),
// scaled so that the largest translation is 1.
struct Shape {
    std::string name;
    std::vector<Point3> joints;
    std::vector<Point3> inner;
};

int divisions_of(const FrameModel& frame) { return frame.hubs == HubKind::pinned ? 1 : 4; }

std::vector<double> axial_of(const FrameModel& frame, const std::vector<Point3>& load) {
    // The solution is kept: a loop over a member of a temporary's element
    // would read it after the temporary is gone.
    const std::vector<StaticSolution> solved = solve_static(frame, {load});
    std::vector<double> n;
    for (const MemberForces& f : solved.front().members) n.push_back(f.n);
    return n;
}

// The inner points' offsets from the chords of the mode's moved members.
std::vector<Point3> inner_beyond_chords(const FrameModel& frame, const Buckling& b, int divisions) {
    std::vector<Point3> out;
    std::size_t next = 0;
    for (const FrameMember& m : frame.members) {
        const Point3 a = b.joint_mode[m.nodes[0]], c = b.joint_mode[m.nodes[1]];
        for (int k = 1; k < divisions; ++k) {
            const double t = static_cast<double>(k) / divisions;
            out.push_back(b.inner_mode[next++] - (a + t * (c - a)));
        }
    }
    return out;
}

// The imperfection shapes of the frame under the load: the lowest buckling
// mode and the two lowest in which the hubs move (for a truss the two lowest
// modes); sets lowest, when given, to the lowest mode's factor.
std::vector<Shape> imperfection_shapes(const FrameModel& frame, const std::vector<Point3>& load, const StopFlag* stop,
                                       double* lowest = nullptr) {
    const std::vector<double> axial = axial_of(frame, load);
    std::vector<Shape> shapes;
    if (frame.hubs == HubKind::pinned) {
        const std::vector<Buckling> modes = buckling_modes(frame, axial, 1, 2, stop);
        if (lowest && !modes.empty()) *lowest = modes.front().factor;
        for (std::size_t i = 0; i < modes.size(); ++i) shapes.push_back({"mod " + std::to_string(i + 1), modes[i].joint_mode, {}});
        return shapes;
    }
    const int d = divisions_of(frame);
    const std::vector<Buckling> modes = buckling_modes(frame, axial, d, 12, stop);
    if (modes.empty()) return shapes;
    if (lowest) *lowest = modes.front().factor;
    shapes.push_back({"mod 1", modes[0].joint_mode, inner_beyond_chords(frame, modes[0], d)});
    for (std::size_t i = 1; i < modes.size() && shapes.size() < 3; ++i) {
        if (!modes[i].joint) continue;
        shapes.push_back({"čvorni mod " + std::to_string(shapes.size()), modes[i].joint_mode,
                          inner_beyond_chords(frame, modes[i], d)});
    }
    // Too few among them: the modes of single-beam members, which cannot bow
    // between their hubs.
    if (shapes.size() < 3) {
        const std::vector<Buckling> hubs = buckling_modes(frame, axial, 1, 2, stop);
        for (std::size_t i = 0; i < hubs.size() && shapes.size() < 3; ++i) {
            shapes.push_back({"čvorni mod " + std::to_string(shapes.size()), hubs[i].joint_mode, {}});
        }
    }
    return shapes;
}

// How far a path is traced: to twice the linear factor and six increments
// past its first limit for the check and its plot; only to a given factor,
// and not past the limit, for a question whether the limit lies below it.
struct PathExtent {
    double up_to = std::numeric_limits<double>::infinity();
    int after_limit = 6;
};

// The path of the frame carrying amplitude · shape.
StabilityPath follow(const FrameModel& frame, const std::vector<Point3>& load, const Shape& shape, double amplitude,
                     double linear, const StopFlag* stop, PathResult* whole = nullptr, PathExtent extent = {}) {
    FrameModel imperfect = frame;
    for (std::size_t i = 0; i < imperfect.nodes.size(); ++i) imperfect.nodes[i] = imperfect.nodes[i] + amplitude * shape.joints[i];
    PathOptions o;
    o.divisions = divisions_of(frame);
    for (const Point3& p : shape.inner) o.inner_offsets.push_back(amplitude * p);
    const double guess = std::isfinite(linear) && linear > 0.0 ? linear : 1.0;
    o.first_factor = guess / 10.0;
    o.max_factor = std::min(2.0 * guess, extent.up_to);
    o.max_increments = 150;
    o.increments_after_limit = extent.after_limit;
    o.locate_tolerance = 1e-3;
    o.tolerance = 1e-8;
    PathResult r = trace_path(imperfect, load, o, stop);
    StabilityPath p;
    p.shape = shape.name;
    p.sign = amplitude < 0.0 ? -1 : 1;
    if (r.limit_found) {
        p.limit = r.limit;
        p.connector = r.at_limit.node;
    }
    for (const PathPoint& q : r.points) {
        if (p.points.size() < 200) p.points.push_back({q.factor, q.displacement * 1000.0});
    }
    p.increments = r.increments;
    p.factorisations = r.factorisations;
    if (whole) *whole = std::move(r);
    return p;
}

// Whether Λ of the six paths with the hubs' spring K reaches the target:
// each path is traced only until it passes the target, and the first path
// whose first limit lies below it answers no.
bool reaches_target(const StructureCheck& check, std::size_t combination, double amplitude, double spring,
                    double target, const StopFlag* stop) {
    FrameModel frame = check.stability_frame;
    frame.spring = spring;
    const std::vector<Point3> load = combination_loads(check.cases, check.combinations[combination].combination);
    // The lowest of the buckling modes the shapes come from is the linear factor.
    double linear = std::numeric_limits<double>::quiet_NaN();
    for (const Shape& shape : imperfection_shapes(frame, load, stop, &linear)) {
        for (const double sign : {1.0, -1.0}) {
            const PathExtent extent{target, 0};
            if (follow(frame, load, shape, sign * amplitude, linear, stop, nullptr, extent).limit < target) return false;
        }
    }
    return true;
}

// Doubles K until Λ reaches the target (at most 64 K), then halves the
// bracket once geometrically; the upper end is the K given.
void search_spring(NonlinearStability& out, const StructureCheck& check, double amplitude, const StopFlag* stop) {
    out.spring_searched = true;
    double lo = check.stability_frame.spring, hi = lo;
    bool reached = false;
    while (!reached && hi < 64.0 * check.stability_frame.spring) {
        lo = hi;
        hi *= 2.0;
        reached = reaches_target(check, out.combination, amplitude, hi, out.target, stop);
    }
    if (!reached) return;
    const double mid = std::sqrt(lo * hi);
    if (reaches_target(check, out.combination, amplitude, mid, out.target, stop)) hi = mid;
    out.needed_spring = hi;
}

std::string three(double x) { return format_double(std::nearbyint(x * 1000.0) / 1000.0 + 0.0); }

std::string number_text(double v) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v + 0.0, std::chars_format::general, 14);
    return std::string(buffer, r.ptr);
}

}  // namespace

std::size_t stability_combination(const StructureCheck& check) {
    std::size_t best = 0;
    double smallest = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < check.combinations.size(); ++k) {
        const CombinationCheck& c = check.combinations[k];
        if (c.combination.state != LimitState::ultimate) continue;
        if (c.stability.factor > 0.0 && c.stability.factor < smallest) {
            smallest = c.stability.factor;
            best = k;
        }
    }
    return best;
}

double support_span(const FrameModel& frame) {
    double span = 0.0;
    for (std::size_t i = 0; i < frame.nodes.size(); ++i) {
        if (frame.held[i] == 0) continue;
        for (std::size_t j = i + 1; j < frame.nodes.size(); ++j) {
            if (frame.held[j] != 0) span = std::max(span, norm(frame.nodes[j] - frame.nodes[i]));
        }
    }
    return span;
}

NonlinearStability check_nonlinear_stability(const StructureCheck& check, const StabilityRequest& request,
                                             const StopFlag* stop) {
    NonlinearStability out;
    out.combination = stability_combination(check);
    out.linear = check.stability.factor;
    out.target = request.target;
    out.divisions = divisions_of(check.stability_frame);
    out.combination_name = combination_name(check, out.combination);
    const std::vector<Point3> load = combination_loads(check.cases, check.combinations[out.combination].combination);
    const double amplitude = support_span(check.stability_frame) / request.imperfection;
    const std::vector<Shape> shapes = imperfection_shapes(check.stability_frame, load, stop);
    for (const Shape& shape : shapes) {
        for (const double sign : {1.0, -1.0}) {
            out.paths.push_back(follow(check.stability_frame, load, shape, sign * amplitude, out.linear, stop));
            const StabilityPath& p = out.paths.back();
            if (p.limit < out.lambda) {
                out.lambda = p.limit;
                out.governing = out.paths.size() - 1;
            }
        }
    }
    out.holds = !(out.lambda < out.target);
    if (!out.paths.empty()) {
        const Shape& g = shapes[out.governing / 2];
        const double a = out.paths[out.governing].sign * amplitude;
        for (std::size_t i = 0; i < check.stability_frame.nodes.size(); ++i) {
            out.imperfect_nodes.push_back(check.stability_frame.nodes[i] + a * g.joints[i]);
        }
        for (const Point3& p : g.inner) out.inner_offsets.push_back(a * p);
    }
    if (request.search_spring && !out.holds && check.stability_frame.hubs == HubKind::semi_rigid &&
        !out.paths.empty()) {
        search_spring(out, check, amplitude, stop);
    }
    return out;
}

std::string stability_log_line(const NonlinearStability& r) {
    const std::string lambda = std::isfinite(r.lambda) ? three(r.lambda) : "∞";
    const std::string ratio = std::isfinite(r.lambda) && std::isfinite(r.linear) ? three(r.lambda / r.linear) : "—";
    if (r.holds) {
        return "🧭 Nelinearna stabilnost: Λ = " + lambda + " (" + r.combination_name + "), Λ/λ = " + ratio +
               ", cilj " + three(r.target) + ": drži";
    }
    const StabilityPath& g = r.paths[r.governing];
    std::string line = "⚠️ Upozorenje: nelinearna stabilnost Λ = " + lambda + " (" + r.combination_name +
                       ", imperfekcija " + g.shape + (g.sign < 0 ? " −" : " +") + ", najveće pomeranje u čvoru " +
                       std::to_string(g.connector + 1) + ") je manja od cilja " + three(r.target);
    if (r.needed_spring) {
        line += "; cilj dostižu čvorovi krutosti K ≈ " + three(*r.needed_spring) + " kNm/rad";
    } else if (r.spring_searched) {
        line += "; ni 64 puta krući čvorovi ga ne dostižu";
    }
    return line;
}

std::string stability_json_text(const std::string& summary, const NonlinearStability& r) {
    using Json = nlohmann::ordered_json;
    const auto real = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
    Json j = Json::parse(summary);
    Json paths = Json::array();
    for (const StabilityPath& p : r.paths) {
        Json points = Json::array();
        for (const auto& q : p.points) points.push_back(Json::array({real(q[0]), real(q[1])}));
        paths.push_back({{"oblik", p.shape}, {"znak", p.sign}, {"granica", real(p.limit)}, {"tacke", points}});
    }
    j["stabilnost"] = {{"Lambda", real(r.lambda)},
                       {"lambda_linearno", real(r.linear)},
                       {"odnos", real(r.lambda / r.linear)},
                       {"cilj", real(r.target)},
                       {"drzi", r.holds},
                       {"putanje", paths}};
    return j.dump(2) + "\n";
}

std::string stability_inp_text(const StructureSettings& settings, const StructureCheck& check,
                               const NonlinearStability& r) {
    // The deck is the frame the paths follow: the imperfect geometry and, for
    // timber, E and G divided by γ_M as for every stability check.
    StructureCheck imperfect = check;
    imperfect.frame = check.stability_frame;
    imperfect.frame.nodes = r.imperfect_nodes;
    StructureSettings stable = settings;
    stable.material.e = settings.material.e * (check.stability_frame.e / check.frame.e);
    stable.material.g = settings.material.g * (check.stability_frame.g / check.frame.g);
    const std::string deck = structure_inp_text(stable, imperfect);
    std::istringstream in(deck);
    std::string out = "** Nelinearna provera stabilnosti: imperfektna geometrija, " +
                      r.combination_name + " do 0.9 Lambda (Lambda = " + number_text(r.lambda) + ")\n";
    std::string line;
    bool inner = false;
    std::size_t next_inner = 0, per = 0;
    std::vector<std::string> kept;
    while (std::getline(in, line)) {
        if (line.rfind("*STEP", 0) == 0) break;
        kept.push_back(line);
    }
    if (!kept.empty() && kept.back().rfind("**", 0) == 0) kept.pop_back();
    // The inner nodes run strut by strut, `per` − 1 along each, evenly spaced.
    std::size_t inner_count = 0;
    for (const std::string& k : kept) {
        if (k.rfind("*", 0) == 0) inner = k == "*NODE, NSET=UNUTRASNJI";
        else if (inner) ++inner_count;
    }
    const std::size_t members = check.stability_frame.members.size();
    if (members > 0) per = inner_count / members + 1;
    inner = false;
    for (const std::string& k : kept) {
        if (k.rfind("*", 0) == 0) {
            inner = k == "*NODE, NSET=UNUTRASNJI";
            out += k + "\n";
            continue;
        }
        if (!inner || per < 2) {
            out += k + "\n";
            continue;
        }
        const std::size_t member = next_inner / (per - 1);
        const std::size_t step = next_inner % (per - 1) + 1;
        ++next_inner;
        const FrameMember& m = check.stability_frame.members[member];
        const Point3 a = r.imperfect_nodes[m.nodes[0]], b = r.imperfect_nodes[m.nodes[1]];
        const double t = static_cast<double>(step) / static_cast<double>(per);
        Point3 p = a + t * (b - a);
        const std::size_t sub = static_cast<std::size_t>(r.divisions - 1);
        if (!r.inner_offsets.empty() && sub > 0) {
            // The offsets at the path's inner points, zero at the ends, read piecewise linearly.
            const double x = t * r.divisions;
            const auto k0 = static_cast<std::size_t>(std::floor(x));
            const double f = x - static_cast<double>(k0);
            const auto at = [&](std::size_t q) {
                return q == 0 || q >= static_cast<std::size_t>(r.divisions) ? Point3{} : r.inner_offsets[member * sub + q - 1];
            };
            p = p + (1.0 - f) * at(k0) + f * at(k0 + 1);
        }
        out += k.substr(0, k.find(',')) + ", " + number_text(p.x) + ", " + number_text(p.y) + ", " + number_text(p.z) + "\n";
    }
    out += "*STEP, NLGEOM, INC=1000\n*STATIC\n0.2, 1.0, 1e-06, 0.25\n*CLOAD\n";
    const std::vector<Point3> load = combination_loads(check.cases, check.combinations[r.combination].combination);
    const double scale = 0.9 * r.lambda;
    for (std::size_t i = 0; i < load.size(); ++i) {
        const double v[3] = {load[i].x, load[i].y, load[i].z};
        for (int c = 0; c < 3; ++c) {
            if (v[c] != 0.0) out += std::to_string(i + 1) + ", " + std::to_string(c + 1) + ", " + number_text(scale * v[c]) + "\n";
        }
    }
    out += "*NODE PRINT, NSET=CVOROVI\nU\n*END STEP\n";
    return out;
}

}  // namespace sarvel
