#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "fabrication/pack_tables.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;
constexpr double kHand = 1e-9;  // degrees, and metres

// A square pyramid made into a surface: apex 0 at (0, 0, h) over the base
// corners 1 to 4 at (1, 0, 0), (0, 1, 0), (-1, 0, 0), (0, -1, 0), four outward
// side triangles and an open base. h = 1 is the upper half of a regular
// octahedron. The edge list holds some edges twice, as the cleaned lattice does.
struct Pyramid {
    std::vector<Point3> vertices;
    std::vector<MergedEdge> edges;
    std::vector<TriangleIndices> triangles;
};

Pyramid pyramid(double h) {
    return {{{0, 0, h}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
            {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {2, 1}, {0, 3}, {4, 1}},
            {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}}};
}

// Hand values for the pyramid of height h.
struct HandValues {
    double side, base;        // strut lengths
    double bend_apex;         // a side strut at the apex: atan(h)
    double bend_side_foot;    // a side strut at a base corner: 0
    double bend_base;         // a base strut at either end: asin(h / sqrt(2 (h^2 + 1)))
    double dihedral_side;     // acos(1 / (2 h^2 + 1)); base struts are on the rim
    double foot_side_to_base; // angle at a base corner between the side strut and a
                              // base strut: acos(1 / sqrt(h^2 + 2))
};

HandValues hand(double h) {
    return {std::sqrt(h * h + 1),
            std::sqrt(2.0),
            std::atan(h) * kDeg,
            0.0,
            std::asin(h / std::sqrt(2 * (h * h + 1))) * kDeg,
            std::acos(1 / (2 * h * h + 1)) * kDeg,
            std::acos(1 / std::sqrt(h * h + 2)) * kDeg};
}

bool is_side(const Strut& s) { return s.ends[0] == 0; }

TEST(FabricationPack, PyramidStrutsMatchTheHandValues) {
    for (const double h : {1.0, 2.0}) {
        SCOPED_TRACE("h = " + std::to_string(h));
        const Pyramid p = pyramid(h);
        const HandValues v = hand(h);
        const FabricationPack pack = build_fabrication_pack(p.vertices, p.edges, p.triangles, 0.0, 0.0);
        ASSERT_EQ(pack.struts.size(), 8u);  // doubled edges are one strut each
        const std::vector<StrutEnds> ends = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 4}, {2, 3}, {3, 4}};
        for (std::size_t s = 0; s < 8; ++s) {
            const Strut& strut = pack.struts[s];
            EXPECT_EQ(strut.ends, ends[s]);
            EXPECT_EQ(strut.connectors, ends[s]);  // every vertex is a connector, in order
            if (is_side(strut)) {
                EXPECT_NEAR(strut.length, v.side, kHand);
                EXPECT_NEAR(strut.bend[0], v.bend_apex, kHand) << s;
                EXPECT_NEAR(strut.bend[1], v.bend_side_foot, kHand) << s;
                EXPECT_NEAR(strut.dihedral, v.dihedral_side, kHand) << s;
                EXPECT_EQ(strut.panels, 2u);
            } else {
                EXPECT_NEAR(strut.length, v.base, kHand);
                EXPECT_NEAR(strut.bend[0], v.bend_base, kHand) << s;
                EXPECT_NEAR(strut.bend[1], v.bend_base, kHand) << s;
                EXPECT_TRUE(std::isnan(strut.dihedral)) << s;  // on the rim
                EXPECT_EQ(strut.panels, 1u);
            }
        }
        if (h == 1.0) {
            // The octahedron: all twelve edges equal, dihedral 109.47..., so the
            // normals meet at acos(1/3); bends 45 at the apex, 30 along the rim.
            ASSERT_EQ(pack.strut_kinds.size(), 1u);
            EXPECT_EQ(pack.strut_kinds[0].count, 8u);
            EXPECT_NEAR(pack.struts[0].dihedral, std::acos(1.0 / 3.0) * kDeg, kHand);
            EXPECT_NEAR(pack.struts[0].bend[0], 45.0, kHand);
            EXPECT_NEAR(pack.struts[4].bend[0], 30.0, kHand);
        } else {
            ASSERT_EQ(pack.strut_kinds.size(), 2u);
            const StrutKind& a = pack.strut_kinds[0];
            const StrutKind& b = pack.strut_kinds[1];
            EXPECT_EQ(a.name, "A");
            EXPECT_EQ(b.name, "B");
            EXPECT_EQ(a.count, 4u);
            EXPECT_EQ(b.count, 4u);
            EXPECT_NEAR(a.mean, v.base, kHand);
            EXPECT_NEAR(b.total, 4 * v.side, kHand);
            EXPECT_NEAR(a.bend_min, v.bend_base, kHand);
            EXPECT_NEAR(a.bend_max, v.bend_base, kHand);
            EXPECT_TRUE(std::isnan(a.dihedral_min) && std::isnan(a.dihedral_max));
            EXPECT_NEAR(b.bend_min, 0.0, kHand);
            EXPECT_NEAR(b.bend_max, v.bend_apex, kHand);
            EXPECT_NEAR(b.dihedral_min, v.dihedral_side, kHand);
            for (const Strut& s : pack.struts) EXPECT_EQ(s.kind, is_side(s) ? 1u : 0u);
        }
    }
}

TEST(FabricationPack, PyramidConnectorsMatchTheHandValues) {
    for (const double h : {1.0, 2.0}) {
        SCOPED_TRACE("h = " + std::to_string(h));
        const Pyramid p = pyramid(h);
        const HandValues v = hand(h);
        const FabricationPack pack = build_fabrication_pack(p.vertices, p.edges, p.triangles, 0.0, 0.5);
        ASSERT_EQ(pack.connectors.size(), 5u);
        // Kinds by valence: the four base corners, then the apex.
        ASSERT_EQ(pack.connector_kinds.size(), 2u);
        EXPECT_EQ(pack.connector_kinds[0].name, "C1");
        EXPECT_EQ(pack.connector_kinds[0].valence, 3u);
        EXPECT_EQ(pack.connector_kinds[0].count, 4u);
        EXPECT_EQ(pack.connector_kinds[1].name, "C2");
        EXPECT_EQ(pack.connector_kinds[1].valence, 4u);
        EXPECT_EQ(pack.connector_kinds[1].count, 1u);

        const Connector& apex = pack.connectors[0];
        EXPECT_EQ(apex.kind, 1u);
        EXPECT_NEAR(apex.axis.z, 1.0, 1e-15);
        // Seen from above the side struts to corners 1, 2, 3, 4 run counter-clockwise.
        ASSERT_EQ(apex.struts.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(apex.struts[(i + 1) % 4], (apex.struts[i] + 1) % 4);
            EXPECT_NEAR(apex.angles[i], 90.0, kHand);
        }
        for (std::size_t c = 1; c <= 4; ++c) {
            const Connector& foot = pack.connectors[c];
            EXPECT_EQ(foot.kind, 0u);
            EXPECT_EQ(foot.position, p.vertices[c]);
            // The axis bisects the two side faces: (h, 0, 1) turned to the corner.
            const Point3 expected = Point3{h * p.vertices[c].x, h * p.vertices[c].y, 1} / std::sqrt(h * h + 1);
            EXPECT_NEAR(foot.axis.x, expected.x, 1e-15);
            EXPECT_NEAR(foot.axis.y, expected.y, 1e-15);
            EXPECT_NEAR(foot.axis.z, expected.z, 1e-15);
            ASSERT_EQ(foot.struts.size(), 3u);
            double sum = 0.0;
            for (std::size_t i = 0; i < 3; ++i) {
                const bool between_base_struts =
                    !is_side(pack.struts[foot.struts[i]]) && !is_side(pack.struts[foot.struts[(i + 1) % 3]]);
                EXPECT_NEAR(foot.angles[i], between_base_struts ? 360 - 2 * v.foot_side_to_base : v.foot_side_to_base,
                            kHand)
                    << "corner " << c << " gap " << i;
                sum += foot.angles[i];
            }
            EXPECT_NEAR(sum, 360.0, 1e-12);
        }
    }
}

// Splits CSV text into rows of fields.
std::vector<std::vector<std::string>> rows(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(testing::csv_fields(line));
    return out;
}

TEST(FabricationPack, TablesListKindsThenEveryStrutAndConnectorOnce) {
    const Pyramid p = pyramid(2.0);
    const FabricationPack pack = build_fabrication_pack(p.vertices, p.edges, p.triangles, 0.001, 0.5);
    const auto struts = rows(struts_csv_text(pack));
    ASSERT_EQ(struts.size(), 2u + 2u + 1u + 2u + 8u);
    EXPECT_EQ(struts[0], (std::vector<std::string>{"Vrste štapova"}));
    EXPECT_EQ(struts[1].size(), 10u);
    EXPECT_EQ(struts[2][0], "A");
    EXPECT_EQ(struts[2][4], "4");
    EXPECT_EQ(struts[2][8], "");  // rim struts have no dihedral angle
    EXPECT_EQ(struts[3][0], "B");
    EXPECT_EQ(struts[4], (std::vector<std::string>{""}));
    EXPECT_EQ(struts[5], (std::vector<std::string>{"Štapovi"}));
    EXPECT_EQ(struts[6], (std::vector<std::string>{"Štap", "Vrsta", "Čvor 1", "Čvor 2", "Dužina (m)",
                                                   "Ugao savijanja 1 (°)", "Ugao savijanja 2 (°)",
                                                   "Diedralni ugao (°)"}));
    EXPECT_EQ(struts[7][0], "1");
    EXPECT_EQ(struts[7][1], "B");
    EXPECT_EQ(struts[7][2], "1");
    EXPECT_EQ(struts[7][3], "2");
    EXPECT_EQ(struts[11][1], "A");
    EXPECT_EQ(struts[11][7], "");
    EXPECT_EQ(struts[11][5], struts[11][6]);  // a base strut bends alike at both ends

    const auto nodes = rows(nodes_csv_text(pack));
    ASSERT_EQ(nodes.size(), 2u + 2u + 1u + 2u + 5u);
    EXPECT_EQ(nodes[2][0], "C1");
    EXPECT_EQ(nodes[2].size(), 3u + 3u);
    EXPECT_EQ(nodes[3].size(), 3u + 4u);
    EXPECT_EQ(nodes[5], (std::vector<std::string>{"Čvorovi"}));
    // Connector 1, the apex: kind K2, at (0, 0, 2), axis (0, 0, 1), four struts.
    EXPECT_EQ(std::vector<std::string>(nodes[7].begin(), nodes[7].begin() + 9),
              (std::vector<std::string>{"1", "C2", "0.0", "0.0", "2.0", "0.0", "0.0", "1.0", "4"}));
    EXPECT_EQ(nodes[7].size(), 13u);
}

TEST(FabricationPack, BadInputsAreRefused) {
    const Pyramid p = pyramid(1.0);
    EXPECT_THROW(build_fabrication_pack(p.vertices, p.edges, p.triangles, -0.001, 0.5), std::invalid_argument);
    EXPECT_THROW(build_fabrication_pack(p.vertices, p.edges, p.triangles, std::nan(""), 0.5), std::invalid_argument);
    EXPECT_THROW(build_fabrication_pack(p.vertices, p.edges, p.triangles, 0.001, INFINITY), std::invalid_argument);
    EXPECT_THROW(build_fabrication_pack(p.vertices, {{0, 7}}, {}, 0.001, 0.5), std::out_of_range);
    // The pair naming a missing vertex need not be the last one.
    EXPECT_THROW(build_fabrication_pack(p.vertices, {{0, 9}, {1, 2}}, {}, 0.001, 0.5), std::out_of_range);
    EXPECT_THROW(build_fabrication_pack(p.vertices, p.edges, {{0, 1, 7}}, 0.001, 0.5), std::out_of_range);
    const FabricationPack empty = build_fabrication_pack({}, {}, {}, 0.001, 0.5);
    EXPECT_TRUE(empty.struts.empty() && empty.connectors.empty() && empty.strut_kinds.empty());
}

}  // namespace
}  // namespace sarvel
