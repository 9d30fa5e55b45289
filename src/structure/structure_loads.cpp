/*
 * Turns the dome's struts and triangles into forces at the connectors, one list per load case.
 * load_panels() first makes the panels with area, normal and centroid, and set_shares() then
 * samples how much of each is open to snow and wind. structure_cases() hands these panels to the
 * weight, snow and wind functions, which compute one force per panel and give a third of it to
 * each corner through spread(). Forces are in kN, with z pointing up.
 */
#include "structure/structure_loads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace sarvel {
namespace {

// The connector of every merged vertex, or -1.
std::vector<long> connector_of_vertex(const FabricationPack& pack, std::size_t vertices) {
    // A vertex index beyond the list is passed over, and if two connectors name the same vertex
    // the later one wins.
    std::vector<long> of(vertices, -1);
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        if (pack.connectors[c].vertex < vertices) of[pack.connectors[c].vertex] = static_cast<long>(c);
    }
    return of;
}

// Points spread evenly over a triangle: the centroids of the 36 triangles of
// its sixfold subdivision, as barycentric weights of corners 1 and 2.
constexpr int SUBDIVISION = 6;

// Each small cell gives an upright triangle, and an inverted one unless it lies on the slanted
// edge: 21 + 15 = 36 points. The first cell gives weights of 1/18 and 2/18; corner 0 takes what is
// left of 1.
std::vector<std::array<double, 2>> sample_weights() {
    std::vector<std::array<double, 2>> w;
    const double m = SUBDIVISION;
    for (int i = 0; i < SUBDIVISION; ++i) {
        for (int j = 0; i + j < SUBDIVISION; ++j) {
            w.push_back({(i + 1.0 / 3.0) / m, (j + 1.0 / 3.0) / m});
            if (i + j < SUBDIVISION - 1) w.push_back({(i + 2.0 / 3.0) / m, (j + 2.0 / 3.0) / m});
        }
    }
    return w;
}

// The panels in the cells of a plan grid that their plan boxes touch.
struct PlanGrid {
    double x0 = 0.0, y0 = 0.0, cell = 1.0;
    long nx = 1, ny = 1;
    std::vector<std::vector<std::size_t>> cells;

    // The clamp puts a point on or past the border into the outermost cell, so the index stays
    // within the grid.
    long column(double x) const { return std::clamp(static_cast<long>(std::floor((x - x0) / cell)), 0L, nx - 1); }
    long row(double y) const { return std::clamp(static_cast<long>(std::floor((y - y0) / cell)), 0L, ny - 1); }
};

PlanGrid plan_grid(const std::vector<LoadPanel>& panels) {
    PlanGrid g;
    double x1 = 0.0, y1 = 0.0, sides = 0.0;
    bool first = true;
    for (const LoadPanel& p : panels) {
        for (const Point3& q : p.points) {
            g.x0 = first ? q.x : std::min(g.x0, q.x);
            g.y0 = first ? q.y : std::min(g.y0, q.y);
            x1 = first ? q.x : std::max(x1, q.x);
            y1 = first ? q.y : std::max(y1, q.y);
            first = false;
        }
        sides += norm(p.points[1] - p.points[0]);
    }
    // The mean length of the panels' first sides sets the cell size, so that a panel touches few
    // cells; the lower bound prevents a division by zero.
    g.cell = panels.empty() ? 1.0 : std::max(sides / static_cast<double>(panels.size()), 1e-9);
    g.nx = std::min(4096L, static_cast<long>((x1 - g.x0) / g.cell) + 1);
    g.ny = std::min(4096L, static_cast<long>((y1 - g.y0) / g.cell) + 1);
    // When the count is capped at 4096 the cells must grow to cover the plan: 10000 m with sides
    // of 1 m gives cells of about 2.44 m. The tiny extra factor keeps the far border inside the
    // last cell.
    g.cell = std::max({g.cell, (x1 - g.x0) / static_cast<double>(g.nx), (y1 - g.y0) / static_cast<double>(g.ny)}) *
             (1.0 + 1e-12);
    g.cells.resize(static_cast<std::size_t>(g.nx * g.ny));
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const auto& q = panels[i].points;
        const long c0 = g.column(std::min({q[0].x, q[1].x, q[2].x})), c1 = g.column(std::max({q[0].x, q[1].x, q[2].x}));
        const long r0 = g.row(std::min({q[0].y, q[1].y, q[2].y})), r1 = g.row(std::max({q[0].y, q[1].y, q[2].y}));
        for (long r = r0; r <= r1; ++r) {
            // A panel is listed in every cell its plan box touches, so it may be tested more than
            // once; this costs time but does not change the answer.
            for (long c = c0; c <= c1; ++c) g.cells[static_cast<std::size_t>(r * g.nx + c)].push_back(i);
        }
    }
    return g;
}

// Whether the ray from o along d meets the panel's inside at a parameter in
// (near, far].
bool ray_meets(const LoadPanel& p, const Point3& o, const Point3& d, double near, double far) {
    // Solves for the barycentric weights u and v and the ray parameter t by the Möller-Trumbore
    // method. det may have either sign, so a panel is met from both faces.
    const Point3 e1 = p.points[1] - p.points[0];
    const Point3 e2 = p.points[2] - p.points[0];
    const Point3 h = cross(d, e2);
    const double det = dot(e1, h);
    if (std::abs(det) < 1e-300) return false;
    const Point3 s = o - p.points[0];
    const double u = dot(s, h) / det;
    // The margin leaves out hits on an edge or corner, so a ray grazing a shared edge is not
    // counted. Written as a negation, the test also rejects NaN.
    if (!(u > 1e-12 && u < 1.0 - 1e-12)) return false;
    const Point3 q = cross(s, e1);
    const double v = dot(d, q) / det;
    if (!(v > 1e-12 && u + v < 1.0 - 1e-12)) return false;
    const double t = dot(e2, q) / det;
    return t > near && t <= far;
}

// Whether a ray from o along d, up to far, meets a panel other than self.
bool covered(const std::vector<LoadPanel>& panels, const PlanGrid& g, std::size_t self, const Point3& o,
             const Point3& d, double far) {
    // Scaled to the panel's size, so that rounding at the start of the ray does not count as a
    // hit.
    const double near = 1e-9 * std::sqrt(panels[self].area);
    // An infinite ray is looked up only in the cell of its origin, which is right just for a
    // vertical one; a slanted ray needs a finite far.
    const Point3 end = o + (std::isfinite(far) ? far : 0.0) * d;
    const long c0 = g.column(std::min(o.x, end.x)), c1 = g.column(std::max(o.x, end.x));
    const long r0 = g.row(std::min(o.y, end.y)), r1 = g.row(std::max(o.y, end.y));
    for (long r = r0; r <= r1; ++r) {
        for (long c = c0; c <= c1; ++c) {
            for (const std::size_t i : g.cells[static_cast<std::size_t>(r * g.nx + c)]) {
                if (i != self && ray_meets(panels[i], o, d, near, far)) return true;
            }
        }
    }
    return false;
}

// Needs the complete list of panels, since one not yet added would cover nothing. Snow rays go
// straight up without limit, wind rays along the normal for the panel's longest side. With 9 of 36
// rays blocked the share is 0.75.
void set_shares(std::vector<LoadPanel>& panels) {
    const PlanGrid g = plan_grid(panels);
    const std::vector<std::array<double, 2>> weights = sample_weights();
    const Point3 up{0.0, 0.0, 1.0};
    for (std::size_t i = 0; i < panels.size(); ++i) {
        LoadPanel& p = panels[i];
        const double reach = std::max({norm(p.points[1] - p.points[0]), norm(p.points[2] - p.points[1]),
                                       norm(p.points[0] - p.points[2])});
        std::size_t snow = 0, wind = 0;
        for (const auto& w : weights) {
            const Point3 o = (1.0 - w[0] - w[1]) * p.points[0] + w[0] * p.points[1] + w[1] * p.points[2];
            // A panel that does not face upward keeps a snow share of 1, which has no effect
            // because both snow functions skip it.
            snow += p.normal.z > 0.0 && covered(panels, g, i, o, up, std::numeric_limits<double>::infinity()) ? 0 : 1;
            wind += covered(panels, g, i, o, p.normal, reach) ? 0 : 1;
        }
        const double count = static_cast<double>(weights.size());
        p.snow_share = static_cast<double>(snow) / count;
        p.wind_share = static_cast<double>(wind) / count;
    }
}

// A uniform load on a triangle acts at its centroid, so equal thirds keep both the sum and the
// moment.
void spread(std::vector<Point3>& loads, const LoadPanel& p, const Point3& force) {
    for (const std::size_t c : p.corners) loads[c] = loads[c] + force / 3.0;
}

std::vector<Point3> self_weight(const FabricationPack& pack, const std::vector<LoadPanel>& ps,
                                const StructureSettings& s) {
    std::vector<Point3> g(pack.connectors.size());
    // Mass per metre times gravity gives N/m, and the division by 1000 makes it kN/m. Each strut
    // then gives half its weight to either end.
    const double per_metre = s.material.density * GRAVITY * s.section.area / 1000.0;
    for (const Strut& strut : pack.struts) {
        const double half = per_metre * strut.length / 2.0;
        for (const std::size_t c : strut.connectors) g[c].z -= half;
    }
    for (const LoadPanel& p : ps) spread(g, p, {0.0, 0.0, -s.gp * p.area});
    return g;
}

double slope_degrees(const LoadPanel& p) {
    // Rounding can push the normal's z just past 1, where acos would give NaN; the clamp prevents
    // that.
    return std::acos(std::clamp(p.normal.z, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// A unit vector toward (cos θ, sin θ) for θ = 45°·k, exact on the axes.
Point3 direction(int k) {
    const double h = std::sqrt(0.5);
    static const double c[LOAD_DIRECTIONS] = {1.0, 1.0, 0.0, -1.0, -1.0, -1.0, 0.0, 1.0};
    static const double s[LOAD_DIRECTIONS] = {0.0, 1.0, 1.0, 1.0, 0.0, -1.0, -1.0, -1.0};
    const double f = k % 2 == 0 ? 1.0 : h;
    return {f * c[k], f * s[k], 0.0};
}

// The extent along d of the supports, or of every connector when the
// supports have none.
std::array<double, 2> base_extent(const FabricationPack& pack, const std::vector<bool>& support, const Point3& d) {
    // The first pass looks at the supports only. If there are none, or they have practically no
    // extent along d, the second pass takes every connector; when that fails too, the result is a
    // zero extent.
    for (const bool supports_only : {true, false}) {
        double lo = 0.0, hi = 0.0;
        bool first = true;
        for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
            if (supports_only && !support[c]) continue;
            const double s = dot(pack.connectors[c].position, d);
            lo = first ? s : std::min(lo, s);
            hi = first ? s : std::max(hi, s);
            first = false;
        }
        if (!first && hi - lo > 1e-9 * std::max(1.0, std::abs(hi))) return {lo, hi};
    }
    return {0.0, 0.0};
}

std::vector<Point3> undrifted_snow(std::size_t nodes, const std::vector<LoadPanel>& ps, double sk) {
    std::vector<Point3> out(nodes);
    for (const LoadPanel& p : ps) {
        if (!(p.normal.z > 0.0)) continue;
        const double mu = snow_shape(slope_degrees(p));
        // Area times the normal's z is the plan area, because sk is given per square metre of
        // ground.
        spread(out, p, {0.0, 0.0, -(mu * sk * p.area * p.normal.z * p.snow_share)});
    }
    return out;
}

std::vector<Point3> drifted_snow(const FabricationPack& pack, const std::vector<bool>& support,
                                 const std::vector<LoadPanel>& ps, double sk, const Point3& d) {
    std::vector<Point3> out(pack.connectors.size());
    const auto [lo, hi] = base_extent(pack, support, d);
    double z0 = 0.0, z1 = 0.0;
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        const double z = pack.connectors[c].position.z;
        z0 = c == 0 ? z : std::min(z0, z);
        z1 = c == 0 ? z : std::max(z1, z);
    }
    const double width = hi - lo;
    // The coefficient grows with the rise over the width and stops at 2.0: a rise of 3 m over 20 m
    // gives 0.2 + 1.5 = 1.7. A zero width takes the cap and avoids the division.
    const double mu3 = width > 0.0 ? std::min(0.2 + 10.0 * (z1 - z0) / width, 2.0) : 2.0;
    const double middle = (lo + hi) / 2.0;
    for (const LoadPanel& p : ps) {
        if (!(p.normal.z > 0.0) || slope_degrees(p) > 60.0) continue;
        // Panels past the middle along d, the lee side, take the full coefficient and the others
        // half of it: 1.7 and 0.85.
        const double mu = dot(p.centroid, d) > middle ? mu3 : 0.5 * mu3;
        spread(out, p, {0.0, 0.0, -(mu * sk * p.area * p.normal.z * p.snow_share)});
    }
    return out;
}

// The pressure coefficient at s along the wind: linear through (windward,
// c_A), (crown, c_B), (leeward, c_C), constant beyond the edges.
double pressure_coefficient(double s, const std::array<double, 3>& at, const WindPattern& cp) {
    // The edge tests come first, so neither division below can be by zero, even when the crown
    // lies at an edge. With edges at 0 and 20, the crown at 10 and coefficients 0.8 and -1.2, s =
    // 5 gives -0.2.
    if (s <= at[0]) return cp.windward;
    if (s >= at[2]) return cp.leeward;
    if (s <= at[1]) return cp.windward + (cp.crown - cp.windward) * (s - at[0]) / (at[1] - at[0]);
    return cp.crown + (cp.leeward - cp.crown) * (s - at[1]) / (at[2] - at[1]);
}

std::vector<Point3> wind(const FabricationPack& pack, const std::vector<bool>& support,
                         const std::vector<LoadPanel>& ps, const StructureSettings& s, const Point3& d) {
    std::vector<Point3> out(pack.connectors.size());
    const auto [lo, hi] = base_extent(pack, support, d);
    std::size_t crown = 0;
    for (std::size_t c = 1; c < pack.connectors.size(); ++c) {
        if (pack.connectors[c].position.z > pack.connectors[crown].position.z) crown = c;
    }
    // Clamped so that the three places stay in rising order even when the highest connector lies
    // outside the base. Of equally high connectors the first is taken.
    const double top = pack.connectors.empty() ? 0.0 : std::clamp(dot(pack.connectors[crown].position, d), lo, hi);
    const std::array<double, 3> at{lo, top, hi};
    for (const LoadPanel& p : ps) {
        const double c = pressure_coefficient(dot(p.centroid, d), at, s.cp);
        // Pressure acts on the full sloping area, not on its plan. A positive coefficient pushes
        // against the normal, a negative one pulls along it.
        spread(out, p, (-(s.qp * c * p.area * p.wind_share)) * p.normal);
    }
    return out;
}

}  // namespace

std::vector<bool> support_connectors(const FabricationPack& pack) {
    double lowest = 0.0;
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        lowest = c == 0 ? pack.connectors[c].position.z : std::min(lowest, pack.connectors[c].position.z);
    }
    std::vector<bool> out;
    // Every connector within 1 mm of the lowest one is a support, which absorbs small differences
    // in height.
    for (const Connector& c : pack.connectors) out.push_back(c.position.z <= lowest + 0.001);
    return out;
}

double snow_shape(double slope) {
    if (slope <= 30.0) return 0.8;
    // Falls in a straight line from 0.8 at 30° to 0 at 60°, so there is no jump at either end; 45°
    // gives 0.4.
    if (slope <= 60.0) return 0.8 * (60.0 - slope) / 30.0;
    return 0.0;
}

std::vector<LoadPanel> load_panels(const FabricationPack& pack, const std::vector<Point3>& vertices,
                                   const std::vector<TriangleIndices>& triangles) {
    const std::vector<long> of = connector_of_vertex(pack, vertices.size());
    std::vector<LoadPanel> out;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        LoadPanel p;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t v = triangles[t][k];
            // Loads can act only at connectors, so a triangle with any other vertex stops the
            // calculation.
            if (v >= of.size() || of[v] < 0) {
                throw std::invalid_argument("trougao " + std::to_string(t + 1) + " ima teme koje nije čvor");
            }
            p.corners[k] = static_cast<std::size_t>(of[v]);
            p.points[k] = vertices[v];
        }
        const Point3 n = cross(p.points[1] - p.points[0], p.points[2] - p.points[0]);
        const double len = norm(n);
        // A triangle without area has no normal and is dropped, so a panel's index can differ from
        // its triangle's.
        if (!(len > 0.0)) continue;
        p.area = len / 2.0;
        p.normal = n / len;
        p.centroid = (p.points[0] + p.points[1] + p.points[2]) / 3.0;
        out.push_back(p);
    }
    set_shares(out);
    return out;
}

std::vector<LoadCase> structure_cases(const FabricationPack& pack, const std::vector<Point3>& vertices,
                                      const std::vector<TriangleIndices>& triangles, const StructureSettings& s) {
    const std::vector<LoadPanel> ps = load_panels(pack, vertices, triangles);
    const std::vector<bool> support = support_connectors(pack);
    std::vector<LoadCase> out;
    // The order is part of the contract: structure_combinations() requires G first, and terms
    // refer to cases by index. S is 1, the eight drifted cases are 2 to 9 and the wind cases 10 to
    // 17, so Su45 is 3 and W45 is 11.
    out.push_back({"G", CaseKind::permanent, 0, self_weight(pack, ps, s)});
    out.push_back({"S", CaseKind::snow, 0, undrifted_snow(pack.connectors.size(), ps, s.sk)});
    for (int k = 0; k < LOAD_DIRECTIONS; ++k) {
        out.push_back({std::string("Su").append(std::to_string(45 * k)), CaseKind::drifted_snow, 45 * k,
                       drifted_snow(pack, support, ps, s.sk, direction(k))});
    }
    for (int k = 0; k < LOAD_DIRECTIONS; ++k) {
        out.push_back({std::string("W").append(std::to_string(45 * k)), CaseKind::wind, 45 * k, wind(pack, support, ps, s, direction(k))});
    }
    return out;
}

}  // namespace sarvel
