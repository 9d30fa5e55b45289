#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <sstream>

#include "fabrication/connectors.h"
#include "fabrication/fixed_decimals.h"
#include "fabrication/pack.h"
#include "fabrication/parts.h"
#include "fabrication/workshop_table.h"

namespace sarvel {
namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;
constexpr double kHand = 1e-9;

struct Surface {
    std::vector<Point3> vertices;
    std::vector<MergedEdge> edges;
    std::vector<TriangleIndices> triangles;
};

// The edges of the triangles, once each.
Surface with_edges(std::vector<Point3> vertices, std::vector<TriangleIndices> triangles) {
    Surface s{std::move(vertices), {}, std::move(triangles)};
    for (const TriangleIndices& t : s.triangles) {
        for (std::size_t k = 0; k < 3; ++k) s.edges.push_back({t[k], t[(k + 1) % 3]});
    }
    return s;
}

// A square pyramid: apex 0 at (0, 0, h) over the corners (1, 0, 0), (0, 1, 0),
// (-1, 0, 0), (0, -1, 0), four outward side triangles, open base.
Surface pyramid(double h) {
    return with_edges({{0, 0, h}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                      {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}});
}

// A flat fan in z = 0: the centre 0 and six rim points at unit distance, at
// 0, 50, 110, 180, 240 and 300 degrees, six triangles counter-clockwise from +z.
Surface flat_fan() {
    std::vector<Point3> v = {{0, 0, 0}};
    for (const double a : {0.0, 50.0, 110.0, 180.0, 240.0, 300.0}) {
        v.push_back({std::cos(a / kDeg), std::sin(a / kDeg), 0.0});
    }
    std::vector<TriangleIndices> t;
    for (std::size_t i = 1; i <= 6; ++i) t.push_back({0, i, i % 6 + 1});
    return with_edges(v, t);
}

FabricationPack pack_of(const Surface& s, double length_tol = 0.001, double angle_tol = 0.5) {
    return build_fabrication_pack(s.vertices, s.edges, s.triangles, length_tol, angle_tol);
}

TEST(StrutRoll, HandValuesOfAStrutAlongX) {
    // axis_b is axis_a = +z turned by theta about the strut (+x), right-handed.
    for (const double theta : {0.0, 10.0, -35.0, 90.0, 150.0, -179.0}) {
        const Point3 axis_b{0.0, -std::sin(theta / kDeg), std::cos(theta / kDeg)};
        EXPECT_NEAR(strut_roll({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, axis_b), theta, kHand) << theta;
        // End for end: the same; the mirror image (y -> -y): the opposite.
        EXPECT_NEAR(strut_roll({2, 0, 0}, {0, 0, 0}, axis_b, {0, 0, 1}), theta, kHand) << theta;
        const Point3 mirrored{0.0, -axis_b.y, axis_b.z};
        EXPECT_NEAR(strut_roll({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, mirrored), -theta, kHand) << theta;
    }
    // Axes tilted within one plane through the strut: 0, however far.
    EXPECT_EQ(strut_roll({0, 0, 0}, {1, 0, 0}, {0.6, 0, 0.8}, {-0.6, 0, 0.8}), 0.0);
    // An axis along the strut defines no plane.
    EXPECT_EQ(strut_roll({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0.0);
}

// A hub that takes the same setback at every strut end.
ConnectorSystem given(double mm) {
    ConnectorSystem system;
    system.kind = HubSystem::given;
    system.given_setback = mm;
    return system;
}

TEST(WorkshopParts, SquarePyramidHasTheHandRollsBevelsBendsAndCutLengths) {
    const double h = 2.0;
    const Surface s = pyramid(h);
    const FabricationPack pack = pack_of(s);
    const WorkshopParts parts = workshop_parts(s.vertices, s.triangles, pack, {0.001, 0.5, false, 0.0, given(50.0)});
    // Base struts (kind A) bend asin(h / sqrt(2 (h^2 + 1))) at both ends; side
    // struts (kind B) atan(h) at the apex and 0 at the foot, so end 1 is the apex.
    ASSERT_EQ(parts.struts.parts.size(), 2u);
    const StrutPart& base = parts.struts.parts[0];
    const StrutPart& side = parts.struts.parts[1];
    EXPECT_EQ(base.name, "S1");
    EXPECT_EQ(side.name, "S2");
    EXPECT_EQ(base.struts.size(), 4u);
    EXPECT_EQ(side.struts.size(), 4u);
    const double base_bend = std::asin(h / std::sqrt(2 * (h * h + 1))) * kDeg;
    EXPECT_NEAR(base.bend[0], base_bend, kHand);
    EXPECT_NEAR(base.bend[1], base_bend, kHand);
    EXPECT_NEAR(side.bend[0], std::atan(h) * kDeg, kHand);
    EXPECT_NEAR(side.bend[1], 0.0, kHand);
    for (std::size_t st : side.struts) EXPECT_EQ(pack.struts[st].ends[parts.struts.end1[st]], 0u);
    // Every hub axis lies in a plane of symmetry through the strut: no roll.
    for (const StrutPart& p : parts.struts.parts) {
        EXPECT_NEAR(p.roll_min, 0.0, kHand) << p.name;
        EXPECT_NEAR(p.roll_max, 0.0, kHand) << p.name;
    }
    EXPECT_NEAR(base.length, std::sqrt(2.0), kHand);
    EXPECT_NEAR(side.cut_length, std::sqrt(h * h + 1) - 0.1, kHand);  // 50 mm off each end

    // One panel part: the side edges bevel half the dihedral, the rim edge 0.
    ASSERT_EQ(parts.panels.size(), 1u);
    const PanelPart& panel = parts.panels[0];
    EXPECT_EQ(panel.triangles.size(), 4u);
    const double half_dihedral = 0.5 * std::acos(1 / (2 * h * h + 1)) * kDeg;
    EXPECT_NEAR(panel.sides[0], std::sqrt(h * h + 1), kHand);  // the longest first
    for (std::size_t k = 0; k < 3; ++k) {
        const bool rim = parts.struts.parts[panel.strut_part[k]].name == "S1";
        EXPECT_NEAR(panel.bevel[k], rim ? 0.0 : half_dihedral, kHand) << k;
    }

    // Hubs: the apex (valence 4) and the four corners (valence 3), whose slot 1
    // is the strut up to the apex, end 1 of B1 at the apex.
    ASSERT_EQ(parts.hubs.size(), 2u);
    const HubPart& corner = parts.hubs[0];
    const HubPart& apex = parts.hubs[1];
    EXPECT_EQ(corner.valence, 3u);
    EXPECT_EQ(corner.count, 4u);
    EXPECT_EQ(apex.valence, 4u);
    EXPECT_EQ(parts.struts.parts[corner.slots[0].strut_part].name, "S2");
    EXPECT_EQ(corner.slots[0].strut_end, 2u);
    EXPECT_NEAR(corner.slots[0].bend, 0.0, kHand);
    for (const HubSlot& slot : apex.slots) {
        EXPECT_EQ(slot.strut_end, 1u);
        EXPECT_NEAR(slot.angle_to_next, 90.0, kHand);
    }
}

TEST(WorkshopParts, FlatFanHasNoRollNoBevelAndItsSlotsAtTheRealAngles) {
    const Surface s = flat_fan();
    const FabricationPack pack = pack_of(s);
    const WorkshopParts parts = workshop_parts(s.vertices, s.triangles, pack, {});
    for (const StrutPart& p : parts.struts.parts) {
        EXPECT_EQ(p.roll_min, 0.0) << p.name;
        EXPECT_EQ(p.roll_max, 0.0) << p.name;
        EXPECT_NEAR(p.bend[0], 0.0, kHand) << p.name;
        EXPECT_NEAR(p.bend[1], 0.0, kHand) << p.name;
    }
    for (const PanelPart& p : parts.panels) {
        for (double bevel : p.bevel) EXPECT_NEAR(bevel, 0.0, kHand) << p.name;
    }
    // The centre's hub: six slots at the rim points' angles, never evenly spaced.
    const HubPart* centre = nullptr;
    for (const HubPart& hub : parts.hubs) {
        if (hub.valence == 6) centre = &hub;
    }
    ASSERT_NE(centre, nullptr);
    std::vector<double> gaps;
    for (const HubSlot& slot : centre->slots) gaps.push_back(slot.angle_to_next);
    // All rim points lie level, so slot 1 is the first in order, wherever it starts.
    const std::vector<double> expected = {50, 60, 70, 60, 60, 60};
    bool found = false;
    for (std::size_t r = 0; r < 6 && !found; ++r) {
        bool same = true;
        for (std::size_t i = 0; i < 6; ++i) same = same && std::fabs(gaps[i] - expected[(i + r) % 6]) < 1e-9;
        found = same;
    }
    EXPECT_TRUE(found);
    for (const HubSlot& slot : centre->slots) {
        EXPECT_NEAR(norm(slot.direction), 1.0, 1e-12);
        EXPECT_NEAR(slot.direction.z, 0.0, 1e-12);
    }
    EXPECT_NEAR(centre->slots[0].direction.x, 1.0, 1e-12);
}

// Two mirror images and a turned copy of a scalene triangle, flat.
Surface mirrored_pair() {
    return with_edges({{0, 0, 0}, {3, 0, 0}, {1, 2, 0}, {-1, 2, 0}, {-3, 0, 0}, {10, 0, 0}, {10, 3, 0}, {8, 1, 0}},
                      {{0, 1, 2}, {0, 3, 4}, {5, 6, 7}});
}

TEST(WorkshopParts, OneSidedPanelsTellAMirrorImageApart) {
    const Surface s = mirrored_pair();
    const FabricationPack pack = pack_of(s);
    const StrutParts struts = strut_parts(pack, 0.5, strut_end_setbacks(pack, given(0.0)));
    PartOptions options;
    const std::vector<PanelPart> both = panel_parts(s.vertices, s.triangles, pack, struts, options);
    options.one_sided = true;
    const std::vector<PanelPart> one = panel_parts(s.vertices, s.triangles, pack, struts, options);
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0].triangles, (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].triangles, (std::vector<std::size_t>{0, 2}));  // the turned copy is the same part
    EXPECT_EQ(one[1].triangles, (std::vector<std::size_t>{1}));
    // Laid flat, outer face up: the two one-sided parts are mirror images.
    const auto signed_area = [](const std::array<Point3, 3>& c) {
        return (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[1].y - c[0].y) * (c[2].x - c[0].x);
    };
    for (const PanelPart& p : one) {
        EXPECT_GT(signed_area(p.outline), 0.0);
        EXPECT_EQ(p.outline[0], (Point3{0, 0, 0}));
        EXPECT_EQ(p.outline[1].y, 0.0);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(norm(p.outline[(k + 1) % 3] - p.outline[k]), p.sides[k], 1e-12);
        }
    }
    EXPECT_EQ(one[0].sides[0], one[1].sides[0]);
    EXPECT_NEAR(one[0].sides[1], one[1].sides[2], 1e-12);
    EXPECT_NEAR(one[0].sides[2], one[1].sides[1], 1e-12);
}

TEST(WorkshopParts, InsetMovesEverySideInByHalfTheStrutWidth) {
    // An equilateral panel of side 1 m: the inset side is 1 - 2 sqrt(3) d.
    const Surface s = with_edges({{0, 0, 0}, {1, 0, 0}, {0.5, std::sqrt(0.75), 0}}, {{0, 1, 2}});
    const FabricationPack pack = pack_of(s);
    const StrutParts struts = strut_parts(pack, 0.5, strut_end_setbacks(pack, given(0.0)));
    for (const double width : {0.0, 10.0, 100.0, 500.0}) {
        const std::vector<PanelPart> p =
            panel_parts(s.vertices, s.triangles, pack, struts, {0.001, 0.5, false, width, given(0.0)});
        const double d = width / 2000.0;
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(norm(p[0].inset[(k + 1) % 3] - p[0].inset[k]), 1.0 - 2.0 * std::sqrt(3.0) * d, 1e-12) << width;
            // Each inset side runs parallel to its side, d inside it.
            const Point3 a = p[0].outline[k], b = p[0].outline[(k + 1) % 3];
            const Point3 u = (b - a) / norm(b - a);
            const Point3 w = p[0].inset[k] - a;
            EXPECT_NEAR(u.x * w.y - u.y * w.x, d, 1e-12) << width << " side " << k;
        }
    }
}

TEST(WorkshopParts, BadWidthsAndOffsetsFailNamingTheField) {
    const Surface s = pyramid(1.0);
    const FabricationPack pack = pack_of(s);
    struct Case {
        PartOptions options;
        const char* field;
    };
    const double nan = std::nan("");
    ConnectorSystem small_plates;  // fin plates whose core alone is longer than the struts
    small_plates.plate.core_radius = 800.0;
    const std::vector<Case> cases = {
        {{0.001, 0.5, false, -1.0, given(0.0)}, "Širina štapa (mm)"},
        {{0.001, 0.5, false, nan, given(0.0)}, "Širina štapa (mm)"},
        {{0.001, 0.5, false, 1e9, given(0.0)}, "Širina štapa (mm)"},  // wider than any panel
        {{0.001, 0.5, false, 0.0, given(-0.5)}, "Odstupanje čvora (mm)"},
        {{0.001, 0.5, false, 0.0, given(INFINITY)}, "Odstupanje čvora (mm)"},
        {{0.001, 0.5, false, 0.0, given(800.0)}, "Odstupanje čvora (mm)"},  // nothing left of a 1.41 m strut
        {{0.001, 0.5, false, 0.0, small_plates}, "Sistem čvorova"},
        {{0.001, -0.5, false, 0.0, given(0.0)}, "tolerancija ugla"},
    };
    for (const Case& c : cases) {
        try {
            const WorkshopParts parts = workshop_parts(s.vertices, s.triangles, pack, c.options);
            check_cut_lengths(parts.struts, c.options.system);
            ADD_FAILURE() << "accepted " << c.field;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.field, 0), 0u) << e.what();
        }
    }
}

TEST(WorkshopTable, MillimetresAndDegreesToATenthWithACountOnEveryRow) {
    const Surface s = pyramid(2.0);
    const FabricationPack pack = pack_of(s);
    Workshop w;
    w.options.parts.system = given(50.0);
    w.pack = pack;
    w.parts = workshop_parts(s.vertices, s.triangles, pack, {0.001, 0.5, false, 20.0, given(50.0)});
    const std::string text = workshop_csv_text(w);
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 18u);  // three titled sections and two empty lines
    // Every number is a whole count or has exactly one decimal.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0 || i == 1 || i == 5 || i == 6 || i == 9 || i == 10) continue;
        std::istringstream fields(lines[i]);
        std::string f;
        while (std::getline(fields, f, ',')) {
            if (f.empty() || !(std::isdigit(static_cast<unsigned char>(f[0])) || f[0] == '-')) continue;
            const std::size_t point = f.find('.');
            EXPECT_TRUE(point == std::string::npos || point + 2 == f.size()) << f;
            EXPECT_EQ(f.find_first_not_of("-0123456789."), std::string::npos) << f;
        }
    }
    EXPECT_EQ(lines[0], "Štapovi");
    EXPECT_EQ(lines[2], "S1,A,4,1414.2,50.0,50.0,1314.2,39.2,39.2,0.0,0.0");
    EXPECT_EQ(lines[3], "S2,B,4,2236.1,50.0,50.0,2136.1,63.4,0.0,0.0,0.0");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "Ploče");
    // Sides sqrt(5), sqrt(2), sqrt(5) m from the apex; the dihedral acos(1/9),
    // so the side edges bevel 41.8°.
    EXPECT_EQ(lines[7].rfind("P1,4,2236.1,1414.2,2236.1,41.8,0.0,41.8,S2,S1,S2,", 0), 0u) << lines[7];
    EXPECT_EQ(lines[9], "Čvorovi");
    EXPECT_EQ(lines[11].rfind("C1,3,4,1,", 0), 0u) << lines[11];  // slot 1: the side strut, its foot
    EXPECT_EQ(lines[11].substr(lines[11].size() - 22), ",S2,2,0.0,50.0,rucno,,") << lines[11];
    for (std::size_t i = 11; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 3), i < 14 ? "C1," : "C2,") << i;
}

TEST(FixedText, RoundsWithoutExponentOrNegativeZero) {
    const std::vector<std::tuple<double, int, std::string>> cases = {
        {1.9999999999999998, 1, "2.0"}, {1.6e-15, 1, "0.0"}, {-0.04, 1, "0.0"}, {-0.05000001, 1, "-0.1"},
        {1234.56, 1, "1234.6"},         {1e20, 1, "100000000000000000000.0"}, {0.5, 0, "0"},
        {-1.25, 9, "-1.250000000"},     {std::nan(""), 1, "nan"},
    };
    for (const auto& [value, decimals, text] : cases) EXPECT_EQ(fixed_text(value, decimals), text) << value;
}

}  // namespace
}  // namespace sarvel
