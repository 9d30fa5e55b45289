#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "fabrication/connector_system.h"
#include "fabrication/pack.h"
#include "fabrication/parts.h"

namespace sarvel {
namespace {

// A regular hexagonal pyramid: apex 0 at (0, 0, 1) over six corners on the
// circle of radius 2, six outward side triangles, open base. The ring struts
// are 2 m long, the side struts √5 m. At the apex the nearest strut is the
// next side strut, cos φ = (4·cos 60° + 1)/5 = 0.6, so tan(φ/2) = 1/2. At a
// corner the nearest is the side strut to a ring strut, cos φ = 1/√5, so
// tan(φ/2) = (√5 − 1)/2, the golden ratio's inverse.
struct Pyramid {
    std::vector<Point3> vertices;
    std::vector<MergedEdge> edges;
    std::vector<TriangleIndices> triangles;
};

Pyramid hexagonal_pyramid() {
    Pyramid p;
    p.vertices.push_back({0.0, 0.0, 1.0});
    for (int i = 0; i < 6; ++i) {
        const double a = i * std::numbers::pi / 3.0;
        p.vertices.push_back({2.0 * std::cos(a), 2.0 * std::sin(a), 0.0});
    }
    for (std::size_t i = 1; i <= 6; ++i) p.triangles.push_back({0, i, i % 6 + 1});
    for (const TriangleIndices& t : p.triangles) {
        for (std::size_t k = 0; k < 3; ++k) p.edges.push_back({t[k], t[(k + 1) % 3]});
    }
    return p;
}

// The setbacks (mm) at the apex and at a corner, and the two cut lengths (mm).
struct Expected {
    const char* system;
    double apex, corner, ring_cut, side_cut;
};

TEST(ConnectorSystem, HexagonalPyramidSetbacksAndCutLengthsByHand) {
    const double side = std::sqrt(5.0) * 1000.0;
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    // Fin plates, 45 mm timber and a 5 mm gap: (22.5 + 5)/tan(φ/2), at least the 40 mm core.
    // Printed, 20 mm struts and a 3 mm wall: (0.7072·20 + 3)/tan(φ/2), at least the 20 mm core.
    const std::vector<Expected> cases = {
        {"limovi", 27.5 / 0.5, 27.5 / golden, 2000.0 - 2.0 * 27.5 / golden, side - 27.5 / 0.5 - 27.5 / golden},
        {"stampani", 17.144 / 0.5, 17.144 / golden, 2000.0 - 2.0 * 17.144 / golden,
         side - 17.144 / 0.5 - 17.144 / golden},
        {"rucno", 0.0, 0.0, 2000.0, side},
    };
    EXPECT_NEAR(27.5 / 0.5, 55.0, 1e-12);
    EXPECT_NEAR(27.5 / golden, 44.4959, 1e-4);
    const Pyramid p = hexagonal_pyramid();
    const FabricationPack pack = build_fabrication_pack(p.vertices, p.edges, p.triangles, 0.001, 0.5);
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.system);
        PartOptions options;
        options.system = parse_hub_system(c.system);
        const WorkshopParts parts = workshop_parts(p.vertices, p.triangles, pack, options);
        ASSERT_EQ(parts.struts.parts.size(), 2u);  // ring, then side
        const StrutPart& ring = parts.struts.parts[0];
        const StrutPart& strut = parts.struts.parts[1];
        EXPECT_EQ(ring.struts.size(), 6u);
        EXPECT_EQ(strut.struts.size(), 6u);
        EXPECT_NEAR(ring.setback[0] * 1000.0, c.corner, 1e-9);
        EXPECT_NEAR(ring.setback[1] * 1000.0, c.corner, 1e-9);
        EXPECT_NEAR(ring.cut_length * 1000.0, c.ring_cut, 1e-9);
        // End 1 of a side strut bends more: the apex.
        EXPECT_NEAR(strut.setback[0] * 1000.0, c.apex, 1e-9);
        EXPECT_NEAR(strut.setback[1] * 1000.0, c.corner, 1e-9);
        EXPECT_NEAR(strut.cut_length * 1000.0, c.side_cut, 1e-9);
        // Each hub slot lists the setback of the strut end in it.
        for (const HubPart& hub : parts.hubs) {
            for (const HubSlot& slot : hub.slots) {
                EXPECT_NEAR(slot.setback * 1000.0, hub.valence == 6 ? c.apex : c.corner, 1e-9) << hub.name;
            }
        }
    }
}

TEST(ConnectorSystem, DowelGroupStiffnessAndCapacityByHand) {
    const FinPlateHub hub;  // 45 × 95 C24, 8 mm fin, two Ø12 dowels 60 mm apart
    // K_u = 2·2·420^1.5·12/23 = 17963.35 N/mm; K = K_u·(30² + 30²) = 32.334 kNm/rad.
    EXPECT_NEAR(dowel_slip_modulus(12.0, 420.0), 17963.35, 0.01);
    EXPECT_NEAR(dowel_group_stiffness(hub, 420.0), 32.334, 0.001);
    // f_h = 0.082·0.88·350 = 25.256 MPa; M_y = 0.3·360·12^2.6 = 69070.9 Nmm;
    // t1 = (45 − 8)/2 = 18.5 mm.
    const DowelCapacity c = dowel_capacity(hub, 350.0);
    EXPECT_NEAR(c.embedment, 25.256, 1e-9);
    EXPECT_NEAR(c.yield_moment, 69070.9, 0.1);
    EXPECT_NEAR(c.side, 18.5, 1e-12);
    EXPECT_NEAR(c.modes[0], 5606.832, 1e-3);  // embedment of the timber sides governs
    EXPECT_NEAR(c.modes[1], 6501.30, 0.01);
    EXPECT_NEAR(c.modes[2], 10523.21, 0.01);
    EXPECT_NEAR(c.per_plane, c.modes[0], 0.0);
    // n_ef = min(2, 2^0.9·(60/156)^0.25) = 1.4695; F_Rd = 1.4695·2·5606.8·0.9/1.3 = 11.409 kN.
    EXPECT_NEAR(c.effective, 1.46955, 1e-5);
    EXPECT_NEAR(c.design, 11.4085, 1e-4);

    // Three dowels: the group's centre at the middle one, Σ r² = 2·60².
    FinPlateHub three = hub;
    three.dowels = 3;
    EXPECT_NEAR(dowel_group_stiffness(three, 420.0), 17963.35 * 7200.0 / 1e6, 1e-3);
    const FinLayout layout = fin_layout(three);
    EXPECT_EQ(layout.dowels, (std::vector<double>{84.0, 144.0, 204.0}));  // a3 = max(7d, 80), a1 = 5d
    EXPECT_NEAR(fin_length(three, 55.0), 55.0 + 204.0 + 24.0 - 40.0, 1e-12);
}

TEST(ConnectorSystem, WordsSectionsAndARefusedWord) {
    for (const char* word : {"stampani", "stampani-kvadrat", "limovi", "rucno"}) {
        EXPECT_EQ(hub_system_word(parse_hub_system(std::string(" ") + word + " ")), word);
    }
    EXPECT_EQ(system_section(parse_hub_system("stampani")), "round:20.0");
    EXPECT_EQ(system_section(parse_hub_system("stampani-kvadrat")), "rect:20.0:20.0");
    EXPECT_EQ(system_section(parse_hub_system("limovi")), "rect:45.0:95.0");
    EXPECT_EQ(system_section(parse_hub_system("rucno")), "");
    // The fin-plate hub's dowels: count and diameter, written back only when
    // they are not the defaults.
    const ConnectorSystem three = parse_hub_system("limovi:3:16");
    EXPECT_EQ(three.plate.dowels, 3u);
    EXPECT_EQ(three.plate.dowel_diameter, 16.0);
    EXPECT_EQ(hub_system_word(three), "limovi:3:16.0");
    EXPECT_EQ(hub_system_word(parse_hub_system(hub_system_word(three))), "limovi:3:16.0");
    EXPECT_EQ(hub_system_word(parse_hub_system("limovi:2:12")), "limovi");
    EXPECT_EQ(system_section(three), "rect:45.0:95.0");
    const struct {
        const char* word;
        const char* says;
    } refused[] = {
        {"kuglice", "Sistem čvorova: nepoznat sistem 'kuglice'"},
        {"limovi:", "na primer limovi:2:12"},
        {"limovi:2", "na primer limovi:2:12"},
        {"limovi:dva:12", "na primer limovi:2:12"},
        {"limovi:0:12", "N od 1 do 8, a ne 0"},
        {"limovi:9:12", "N od 1 do 8, a ne 9"},
        {"limovi:2:5", "D od 6.0 do 30.0 mm, a ne 5"},
        {"limovi:2:nan", "D od 6.0 do 30.0 mm, a ne nan"},
        {"limovi:2:40", "D od 6.0 do 30.0 mm, a ne 40"},
    };
    for (const auto& c : refused) {
        try {
            parse_hub_system(c.word);
            ADD_FAILURE() << c.word << " accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("Sistem čvorova: ", 0), 0u) << e.what();
        }
    }
    // A strut alone at its hub (180°) still gets a finite setback.
    EXPECT_TRUE(std::isfinite(plate_setback(FinPlateHub{}, 180.0)));
    EXPECT_NEAR(printed_core_distance(PrintedHub{}, 120.0), std::max(20.0, 17.144 / std::tan(std::numbers::pi / 3)),
                1e-12);
}

}  // namespace
}  // namespace sarvel
