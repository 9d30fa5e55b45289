#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "fabrication/pack.h"
#include "structure/structure_combinations.h"
#include "structure/structure_loads.h"

namespace sarvel {
namespace {

// A roof of hand-made triangles as the check sees it.
struct Roof {
    std::vector<Point3> vertices;
    std::vector<TriangleIndices> triangles;
    FabricationPack pack;
};

Roof roof(std::vector<Point3> vertices, std::vector<TriangleIndices> triangles) {
    Roof r{std::move(vertices), std::move(triangles), {}};
    std::set<MergedEdge> edges;
    for (const TriangleIndices& t : r.triangles) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t a = t[k], b = t[(k + 1) % 3];
            edges.insert({std::min(a, b), std::max(a, b)});
        }
    }
    r.pack = build_fabrication_pack(r.vertices, {edges.begin(), edges.end()}, r.triangles, 0.001, 0.5);
    return r;
}

Point3 total(const std::vector<Point3>& forces) {
    Point3 t{};
    for (const Point3& f : forces) t = t + f;
    return t;
}

const LoadCase& named(const std::vector<LoadCase>& cases, const std::string& name) {
    for (const LoadCase& c : cases) {
        if (c.name == name) return c;
    }
    throw std::out_of_range(name);
}

void expect_near(const Point3& a, const Point3& b, double tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Two triangles forming a trough: P1 (0,0,0), P2 (2,0,0) on the ground,
// P3 (1.5,1,1) and P4 (1.5,-1,0.5). Triangle P1 P2 P3 has normal (0,-1,1)/√2
// (slope 45°, plan area 1, area·n = (0,-1,1)); P1 P4 P2 normal (0,1,2)/√5
// (slope 26.6°, plan area 1, area·n = (0,0.5,1)). Both centroids lie at
// x = 7/6, y = ±1/3. The supports are P1 and P2.
Roof trough() {
    return roof({{0, 0, 0}, {2, 0, 0}, {1.5, 1, 1}, {1.5, -1, 0.5}}, {{0, 1, 2}, {0, 3, 1}});
}

TEST(StructureLoads, TwoTriangleRoofHasExactSnowAndWindTotalsPerDirection) {
    const Roof r = trough();
    StructureOptions o;
    o.sk = "2.0";
    o.qp = "0.75";
    o.gp = "0.5";
    const StructureSettings s = parse_structure_options(o);
    const std::vector<LoadCase> cases = structure_cases(r.pack, r.vertices, r.triangles, s);
    ASSERT_EQ(cases.size(), 18u);
    // Undrifted: μ1(45°) = 0.4 and μ1(26.6°) = 0.8 on plan areas 1 and 1.
    expect_near(total(named(cases, "S").forces), {0, 0, -1.2 * 2.0}, 1e-12, "S");
    // Drifted: f = 1; along x the supports span b = 2 (μ3 = min(0.2 + 5, 2) = 2)
    // and both centroids (x = 7/6) lie past the middle 1: leeward toward +x,
    // windward toward -x. Along y the supports have no width, so the
    // connectors' y from -1 to 1 (b = 2, middle 0): one triangle each side.
    // Toward 45° the supports span √2 along it, middle √½; the centroids lie
    // at 1.5·√½ (leeward) and (5/6)·√½ (windward).
    const std::pair<const char*, double> drifted[] = {{"Su0", -4.0},  {"Su180", -2.0}, {"Su90", -3.0},
                                                      {"Su270", -3.0}, {"Su45", -3.0}};
    for (const auto& [name, z] : drifted) expect_near(total(named(cases, name).forces), {0, 0, z * 2.0}, 1e-12, name);
    // Wind toward +x: windward edge x = 0, crown P3 at x = 1.5, leeward x = 2;
    // c_pe(7/6) = 0.8 − 2.0·(7/6)/1.5 = −34/45 on both: −qp·c_pe·Σ area·n.
    expect_near(total(named(cases, "W0").forces), (0.75 * 34.0 / 45.0) * Point3{0, -0.5, 2}, 1e-12, "W0");
    // Toward -x: crown at s = -1.5, leeward edge s = 0, centroids at s = -7/6:
    // c_pe = −1.2 + 1.2·(1/3)/1.5 = −14/15.
    expect_near(total(named(cases, "W180").forces), (0.75 * 14.0 / 15.0) * Point3{0, -0.5, 2}, 1e-12, "W180");
    // Toward +y: edges at y = -1 and 1 (the connectors'), crown at 1:
    // c_pe(1/3) = −8/15, c_pe(−1/3) = 2/15.
    expect_near(total(named(cases, "W90").forces), 0.75 * Point3{0, -0.6, 0.4}, 1e-12, "W90");
    // Self-weight: the struts' ρ·g·A·ΣL and the cladding on the true areas √2 and √5/2.
    double lengths = 0.0;
    for (const Strut& strut : r.pack.struts) lengths += strut.length;
    const double g = 420.0 * GRAVITY * 4275e-6 * lengths / 1000.0 + 0.5 * (std::sqrt(2.0) + std::sqrt(5.0) / 2.0);
    expect_near(total(named(cases, "G").forces), {0, 0, -g}, 1e-12, "G");
}

// The same triangle twice, one metre apart in height: snow and wind act on
// the upper one only, as on one roof.
TEST(StructureLoads, SurfaceThatFoldsOverItselfIsLoadedOnce) {
    const Roof r = roof({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 1}, {3, 0, 1}, {0, 3, 1}}, {{0, 1, 2}, {3, 4, 5}});
    const std::vector<LoadPanel> panels = load_panels(r.pack, r.vertices, r.triangles);
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].snow_share, 0.0);
    EXPECT_EQ(panels[0].wind_share, 0.0);
    EXPECT_EQ(panels[1].snow_share, 1.0);
    EXPECT_EQ(panels[1].wind_share, 1.0);
    const std::vector<LoadCase> cases = structure_cases(r.pack, r.vertices, r.triangles, parse_structure_options({}));
    expect_near(total(named(cases, "S").forces), {0, 0, -0.8 * 4.5}, 1e-12, "S");
    // A flat roof: c_pe at the centroid 1 along x between the edges 0 and 3,
    // with the crown (the first highest connector, x = 0) at the windward edge.
    const double cp = -1.2 + 1.2 * 1.0 / 3.0;
    expect_near(total(named(cases, "W0").forces), {0, 0, -0.5 * cp * 4.5}, 1e-12, "W0");
}

TEST(StructureLoads, SnowShapeFollowsTheSlope) {
    EXPECT_EQ(snow_shape(0.0), 0.8);
    EXPECT_EQ(snow_shape(30.0), 0.8);
    EXPECT_NEAR(snow_shape(45.0), 0.4, 1e-15);
    EXPECT_EQ(snow_shape(60.0), 0.0);
    EXPECT_EQ(snow_shape(75.0), 0.0);
}

TEST(StructureCombinations, TableGivesEveryCombinationOnceWithItsFactors) {
    const Roof r = trough();
    const std::vector<LoadCase> cases = structure_cases(r.pack, r.vertices, r.triangles, parse_structure_options({}));
    const std::vector<Combination> all = structure_combinations(cases);
    std::set<std::string> names;
    std::size_t ultimate = 0, characteristic = 0, permanent = 0;
    for (const Combination& c : all) {
        names.insert(c.name);
        ultimate += c.state == LimitState::ultimate;
        characteristic += c.state == LimitState::characteristic;
        permanent += c.state == LimitState::quasi_permanent;
    }
    EXPECT_EQ(names.size(), all.size());
    // Snow alone 9, snow with wind 8 + 8, wind with its drift 8, wind lifting 8.
    EXPECT_EQ(ultimate, 41u);
    EXPECT_EQ(characteristic, 41u);
    EXPECT_EQ(permanent, 1u);
    for (const char* name : {"1.35G+1.5S", "1.35G+1.5Su45", "1.35G+1.5S+0.9W90", "1.35G+1.5Su45+0.9W45",
                             "1.35G+0.75Su270+1.5W270", "G+1.5W180", "G+S", "G+0.5Su0+W0", "G+W315", "G"}) {
        EXPECT_EQ(names.count(name), 1u) << name;
    }
    EXPECT_EQ(names.count("1.35G+1.5Su45+0.9W90"), 0u);  // a drift goes with its own wind only
    // The loads of a combination are its factored cases.
    for (const Combination& c : all) {
        if (c.name != "1.35G+1.5Su45+0.9W45") continue;
        const Point3 expected = 1.35 * total(named(cases, "G").forces) + 1.5 * total(named(cases, "Su45").forces) +
                                0.9 * total(named(cases, "W45").forces);
        expect_near(total(combination_loads(cases, c)), expected, 1e-12, c.name);
    }
}

}  // namespace
}  // namespace sarvel
