#include "structure/structure_model.h"

#include <algorithm>
#include <stdexcept>

namespace sarvel {
namespace {

// The connector of every merged vertex, or -1.
std::vector<long> connector_of_vertex(const FabricationPack& pack, std::size_t vertices) {
    std::vector<long> of(vertices, -1);
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        if (pack.connectors[c].vertex < vertices) of[pack.connectors[c].vertex] = static_cast<long>(c);
    }
    return of;
}

// A triangle's corners as connectors, its area and its outward unit normal.
struct Panel {
    std::array<std::size_t, 3> corners{};
    double area = 0.0;
    Point3 normal{};
    Point3 centroid{};
};

std::vector<Panel> panels(const std::vector<long>& of, const std::vector<Point3>& vertices,
                          const std::vector<TriangleIndices>& triangles) {
    std::vector<Panel> out;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        Panel p;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t v = triangles[t][k];
            if (v >= of.size() || of[v] < 0) {
                throw std::invalid_argument("trougao " + std::to_string(t + 1) + " ima teme koje nije čvor");
            }
            p.corners[k] = static_cast<std::size_t>(of[v]);
        }
        const Point3& a = vertices[triangles[t][0]];
        const Point3& b = vertices[triangles[t][1]];
        const Point3& c = vertices[triangles[t][2]];
        const Point3 n = cross(b - a, c - a);
        const double len = norm(n);
        if (!(len > 0.0)) continue;
        p.area = len / 2.0;
        p.normal = n / len;
        p.centroid = (a + b + c) / 3.0;
        out.push_back(p);
    }
    return out;
}

void spread(std::vector<Point3>& loads, const Panel& p, const Point3& force) {
    for (const std::size_t c : p.corners) loads[c] = loads[c] + force / 3.0;
}

std::vector<Point3> self_weight(const FabricationPack& pack, const std::vector<Panel>& ps, const StructureSettings& s) {
    std::vector<Point3> g(pack.connectors.size());
    const double per_metre = s.material.density * GRAVITY * s.section.area / 1000.0;
    for (const Strut& strut : pack.struts) {
        const double half = per_metre * strut.length / 2.0;
        for (const std::size_t c : strut.connectors) g[c].z -= half;
    }
    for (const Panel& p : ps) spread(g, p, {0.0, 0.0, -s.gp * p.area});
    return g;
}

std::vector<Point3> snow(std::size_t nodes, const std::vector<Panel>& ps, double s, double x_mid, bool drifted) {
    std::vector<Point3> out(nodes);
    for (const Panel& p : ps) {
        if (!(p.normal.z > 0.0)) continue;
        const double share = drifted && p.centroid.x < x_mid ? 0.5 : 1.0;
        spread(out, p, {0.0, 0.0, -(share * s * p.area * p.normal.z)});
    }
    return out;
}

std::vector<Point3> wind(std::size_t nodes, const std::vector<Panel>& ps, double qp) {
    std::vector<Point3> out(nodes);
    for (const Panel& p : ps) {
        const double cos_theta = -p.normal.x;
        const double cp = cos_theta > 0.0 ? 0.8 * cos_theta : -0.5;
        spread(out, p, (-(qp * cp * p.area)) * p.normal);
    }
    return out;
}

std::vector<Point3> combine(const std::vector<Point3>& a, double fa, const std::vector<Point3>& b, double fb) {
    std::vector<Point3> out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) out[i] = fa * a[i] + fb * b[i];
    return out;
}

}  // namespace

std::string load_set_name(std::size_t set) {
    static const char* const names[LOAD_SETS] = {"G", "S", "S½", "W", "K1", "K2", "K3", "D"};
    return set < LOAD_SETS ? names[set] : "?";
}

FrameModel structure_frame(const FabricationPack& pack, const StructureSettings& s) {
    FrameModel m;
    double lowest = 0.0;
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        const Point3& p = pack.connectors[c].position;
        m.nodes.push_back(p);
        lowest = c == 0 ? p.z : std::min(lowest, p.z);
    }
    for (const Point3& p : m.nodes) {
        m.held.push_back(p.z <= lowest + 0.001 ? (s.fixed_supports ? HOLD_ALL : HOLD_TRANSLATIONS) : 0u);
    }
    for (const Strut& strut : pack.struts) {
        const Point3 up = 0.5 * (pack.connectors[strut.connectors[0]].axis + pack.connectors[strut.connectors[1]].axis);
        m.members.push_back({strut.connectors, up});
    }
    m.hubs = s.hubs;
    m.spring = s.spring;
    m.e = s.material.e * 1000.0;
    m.g = s.material.g * 1000.0;
    m.area = s.section.area;
    m.iy = s.section.iy;
    m.iz = s.section.iz;
    m.j = s.section.j;
    return m;
}

std::array<std::vector<Point3>, LOAD_SETS> structure_loads(const FabricationPack& pack,
                                                           const std::vector<Point3>& vertices,
                                                           const std::vector<TriangleIndices>& triangles,
                                                           const StructureSettings& s) {
    const std::vector<Panel> ps = panels(connector_of_vertex(pack, vertices.size()), vertices, triangles);
    double x_min = 0.0, x_max = 0.0;
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        const double x = pack.connectors[c].position.x;
        x_min = c == 0 ? x : std::min(x_min, x);
        x_max = c == 0 ? x : std::max(x_max, x);
    }
    const std::size_t n = pack.connectors.size();
    std::array<std::vector<Point3>, LOAD_SETS> out;
    out[CASE_G] = self_weight(pack, ps, s);
    out[CASE_S] = snow(n, ps, 0.8 * s.sk, 0.0, false);
    out[CASE_S_HALF] = snow(n, ps, 0.8 * s.sk, (x_min + x_max) / 2.0, true);
    out[CASE_W] = wind(n, ps, s.qp);
    out[COMB_K1] = combine(out[CASE_G], 1.35, out[CASE_S], 1.5);
    out[COMB_K2] = combine(out[CASE_G], 1.35, out[CASE_S_HALF], 1.5);
    out[COMB_K3] = combine(out[CASE_G], 1.0, out[CASE_W], 1.5);
    out[COMB_D] = combine(out[CASE_G], 1.0, out[CASE_S], 1.0);
    return out;
}

}  // namespace sarvel
