#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "structure/frame_solver.h"

namespace sarvel {
namespace {

// The 24-bar star dome of Levy and Spillers, in inches and pounds: apex 1,
// ring 2-7, supports 8-13.
FrameModel star_dome() {
    FrameModel m;
    m.nodes = {{0, 0, 3.2346},
               {4.92125, 8.5239, 2.4472},   {-4.92125, 8.5239, 2.4472}, {-9.8425, 0, 2.4472},
               {-4.92125, -8.5239, 2.4472}, {4.92125, -8.5239, 2.4472}, {9.8425, 0, 2.4472},
               {0, 19.685, 0},              {-17.0472, 9.8425, 0},      {-17.0472, -9.8425, 0},
               {0, -19.685, 0},             {17.0472, -9.8425, 0},      {17.0472, 9.8425, 0}};
    const int bars[24][2] = {{1, 2},  {1, 3},  {1, 4},  {1, 5}, {1, 6}, {1, 7}, {2, 3},  {3, 4},
                             {4, 5},  {5, 6},  {6, 7},  {7, 2}, {6, 12}, {7, 12}, {7, 13}, {2, 13},
                             {2, 8},  {3, 8},  {3, 9},  {4, 9}, {4, 10}, {5, 10}, {5, 11}, {6, 11}};
    for (const auto& b : bars) m.members.push_back({{std::size_t(b[0] - 1), std::size_t(b[1] - 1)}, {0, 0, 1}});
    m.held.assign(13, 0u);
    for (std::size_t i = 7; i < 13; ++i) m.held[i] = HOLD_TRANSLATIONS;
    m.hubs = HubKind::pinned;
    m.e = 30e6;
    m.area = 0.0155;
    return m;
}

TEST(StarDome, ApexDeflectionAndReactionsMatchThePublishedTruss) {
    const FrameModel m = star_dome();
    std::vector<Point3> load(13);
    load[0] = {0, 0, -220.46};
    const StaticSolution s = solve_static(m, {load}).front();
    EXPECT_NEAR(s.translation[0].z, -0.20641184, 0.20641184 * 1e-6);
    EXPECT_NEAR(s.translation[0].x, 0.0, 1e-12);
    EXPECT_NEAR(s.translation[0].y, 0.0, 1e-12);
    EXPECT_NEAR(s.reaction_sum.z, 220.46, 220.46 * 1e-12);
    EXPECT_NEAR(s.reaction_sum.x, 0.0, 1e-9);
    EXPECT_NEAR(s.reaction_sum.y, 0.0, 1e-9);
    // The six apex bars share the load nearly equally (the published
    // coordinates are rounded), in compression.
    for (std::size_t b = 0; b < 6; ++b) {
        EXPECT_LT(s.members[b].n, 0.0);
        EXPECT_NEAR(s.members[b].n, s.members[0].n, 1e-4 * std::abs(s.members[0].n));
    }
}

TEST(StarDome, WithoutItsSupportsIsAMechanismNamingFreeNodes) {
    FrameModel m = star_dome();
    m.held.assign(13, 0u);
    m.held[7] = HOLD_TRANSLATIONS;  // one point holds the whole star
    try {
        solve_static(m, {std::vector<Point3>(13)});
        FAIL() << "a mechanism was solved";
    } catch (const MechanismError& e) {
        ASSERT_FALSE(e.free_nodes.empty());
        EXPECT_LE(e.free_nodes.size(), 5u);
        for (const std::size_t n : e.free_nodes) EXPECT_NE(n, 7u);
    }
}

// A cantilever along x, fixed at the origin, with distinct stiffness about
// its two local axes (local z = global z, local y = global y), and a stiff
// arm along y at its tip that twists it.
struct Cantilever {
    static constexpr double L = 2.0, ARM = 0.5, P = 3.0;
    static constexpr double E = 2.1e8, G = 8.0e7, IY = 2e-6, IZ = 5e-7, J = 1e-6, A = 4e-3;
    static FrameModel model(bool with_arm) {
        FrameModel m;
        m.nodes = {{0, 0, 0}, {L, 0, 0}};
        m.members = {{{0, 1}, {0, 0, 1}}};
        m.held = {HOLD_ALL, 0u};
        if (with_arm) {
            m.nodes.push_back({L, ARM, 0});
            m.members.push_back({{1, 2}, {0, 0, 1}});
            m.held.push_back(0u);
        }
        m.e = E, m.g = G, m.area = A, m.iy = IY, m.iz = IZ, m.j = J;
        return m;
    }
};

TEST(Cantilever, TipDeflectsAboutBothAxesAsPLCubedOver3EI) {
    const FrameModel m = Cantilever::model(false);
    const auto s = solve_static(m, {{{}, {0, 0, -Cantilever::P}}, {{}, {0, Cantilever::P, 0}}});
    const double l3 = Cantilever::L * Cantilever::L * Cantilever::L;
    const double w = Cantilever::P * l3 / (3 * Cantilever::E * Cantilever::IY);
    const double v = Cantilever::P * l3 / (3 * Cantilever::E * Cantilever::IZ);
    EXPECT_NEAR(s[0].translation[1].z, -w, w * 1e-12);
    EXPECT_NEAR(s[1].translation[1].y, v, v * 1e-12);
    // The root moment P·L about the local axis the load bends it about.
    EXPECT_NEAR(std::abs(s[0].members[0].my[0]), Cantilever::P * Cantilever::L, 1e-9);
    EXPECT_NEAR(std::abs(s[1].members[0].mz[0]), Cantilever::P * Cantilever::L, 1e-9);
    EXPECT_NEAR(s[0].reaction_sum.z, Cantilever::P, 1e-12);
}

TEST(Cantilever, ForceOnAnArmTwistsItByTLOverGJ) {
    const FrameModel m = Cantilever::model(true);
    const StaticSolution s = solve_static(m, {{{}, {}, {0, 0, -Cantilever::P}}}).front();
    const double twist = Cantilever::P * Cantilever::ARM * Cantilever::L / (Cantilever::G * Cantilever::J);
    EXPECT_NEAR(std::abs(s.rotation[1].x), twist, twist * 1e-12);
    EXPECT_NEAR(std::abs(s.members[0].mx[0]), Cantilever::P * Cantilever::ARM, 1e-9);
}

// A pinned column along z of n elements under unit compression, buckling
// about its weaker axis.
FrameModel column(std::size_t n, double length) {
    FrameModel m;
    for (std::size_t i = 0; i <= n; ++i) m.nodes.push_back({0, 0, length * double(i) / double(n)});
    for (std::size_t i = 0; i < n; ++i) m.members.push_back({{i, i + 1}, {1, 0, 0}});
    m.held.assign(n + 1, 0u);
    m.held[0] = HOLD_TRANSLATIONS | 0b100000u;  // and its twist
    m.held[n] = 0b011u;                          // free to shorten
    m.e = 2.1e8, m.g = 8.1e7, m.area = 1e-3, m.iy = 3e-7, m.iz = 1e-7, m.j = 2e-7;
    return m;
}

TEST(Column, PinnedColumnBucklesAtTheEulerLoad) {
    struct Case {
        std::size_t members;
        int divisions;  // 10 x 1 is solved densely, 10 x 4 through the iterative eigen-solver
    };
    for (const Case c : {Case{10, 1}, Case{10, 4}}) {
        const double length = 3.0;
        const FrameModel m = column(c.members, length);
        const Buckling b = buckling_factor(m, std::vector<double>(c.members, -1.0), c.divisions);
        const double euler = std::numbers::pi * std::numbers::pi * m.e * m.iz / (length * length);
        EXPECT_NEAR(b.factor, euler, euler * 1e-4) << c.members << " x " << c.divisions;
        EXPECT_TRUE(b.joint);
    }
}

TEST(Column, TensionDoesNotBuckleAndOneMemberBucklesBetweenItsJoints) {
    const FrameModel m = column(1, 3.0);
    EXPECT_TRUE(std::isinf(buckling_factor(m, {1.0}, 4).factor));
    const Buckling b = buckling_factor(m, {-1.0}, 4);
    const double euler = std::numbers::pi * std::numbers::pi * m.e * m.iz / 9.0;
    EXPECT_NEAR(b.factor, euler, euler * 1e-3);
    EXPECT_FALSE(b.joint);
    EXPECT_EQ(b.member_of_largest, 0u);
}

// One factorisation for several sets of forces, each starting from the last
// one's vector: a set all in tension, or with next to nothing in compression
// (the largest μ a cluster at zero, where the iteration cannot stop on a
// relative residual), gives no buckling and does not upset the next set.
TEST(Column, EverySetOfForcesOnOneFactorisation) {
    const double length = 3.0;
    const FrameModel m = column(10, length);
    const double euler = std::numbers::pi * std::numbers::pi * m.e * m.iz / (length * length);
    std::vector<double> almost_none(10, 1.0);
    almost_none[4] = -1e-300;
    const std::vector<Buckling> b =
        buckling_factors(m, {std::vector<double>(10, -1.0), std::vector<double>(10, 1.0), almost_none,
                             std::vector<double>(10, -2.0)},
                         4);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_NEAR(b[0].factor, euler, euler * 1e-4);
    EXPECT_TRUE(std::isinf(b[1].factor));
    EXPECT_GT(b[2].factor, 1e12 * euler);
    EXPECT_NEAR(b[3].factor, euler / 2.0, euler * 1e-4);
}

TEST(Column, ASetStopEndsTheEigenSolve) {
    const FrameModel m = column(10, 3.0);
    StopFlag stop{true};
    EXPECT_THROW(buckling_factor(m, std::vector<double>(10, -1.0), 4, &stop), RunStopped);
}

TEST(StarDome, TrussBucklingFactorScalesInverselyWithTheForces) {
    const FrameModel m = star_dome();
    std::vector<Point3> load(13);
    load[0] = {0, 0, -220.46};
    const StaticSolution s = solve_static(m, {load}).front();
    std::vector<double> n, twice;
    for (const MemberForces& f : s.members) {
        n.push_back(f.n);
        twice.push_back(2.0 * f.n);
    }
    const Buckling once = buckling_factor(m, n, 1);
    ASSERT_TRUE(std::isfinite(once.factor));
    EXPECT_GT(once.factor, 0.0);
    EXPECT_NEAR(buckling_factor(m, twice, 1).factor, once.factor / 2.0, once.factor * 1e-9);
}

}  // namespace
}  // namespace sarvel
