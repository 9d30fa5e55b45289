#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "structure/arc_length.h"
#include "structure/corotational_frame.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// Two bars from (±a, 0, 0) to the apex (0, 0, h), the apex pushed down and
// held out of plane.
FrameModel von_mises_truss(double a, double h) {
    FrameModel m;
    m.nodes = {{0, 0, h}, {-a, 0, 0}, {a, 0, 0}};
    m.members = {{{1, 0}, {0, 0, 1}}, {{0, 2}, {0, 0, 1}}};
    m.held = {0b010u, HOLD_TRANSLATIONS, HOLD_TRANSLATIONS};
    m.hubs = HubKind::pinned;
    m.e = 2.0e8, m.area = 1e-3;
    return m;
}

// The apex load of the co-rotational bars (N = EA·(l − L)/L) at the apex
// drop w: P = 2·EA·y·(1/l − 1/L) with y = h − w, l = √(a² + y²).
double von_mises_load(double ea, double a, double h, double w) {
    const double y = h - w, l = std::sqrt(a * a + y * y), l0 = std::sqrt(a * a + h * h);
    return 2.0 * ea * y * (1.0 / l - 1.0 / l0);
}

TEST(VonMisesTruss, LimitLoadAndTheWholeSnapMatchTheClosedForm) {
    const double a = 1.0, h = 0.1;
    const FrameModel m = von_mises_truss(a, h);
    const double ea = m.e * m.area, l0 = std::sqrt(a * a + h * h);
    // dP/dy = 0 at l³ = a²·L.
    const double l_star = std::cbrt(a * a * l0);
    const double y_star = std::sqrt(l_star * l_star - a * a);
    const double p_star = 2.0 * ea * y_star * (1.0 / l_star - 1.0 / l0);
    PathOptions o;
    o.first_factor = p_star / 10.0;
    o.increments_after_limit = 60;
    o.locate_tolerance = 1e-6;
    o.keep_translations = true;
    const PathResult r = trace_path(m, {{0, 0, -1}, {}, {}}, o);
    ASSERT_TRUE(r.limit_found);
    EXPECT_NEAR(r.limit, p_star, p_star * 1e-6);
    double lowest = 0.0, deepest = 0.0;
    for (const PathPoint& p : r.points) {
        const double w = -p.translation[0].z;
        EXPECT_NEAR(p.factor, von_mises_load(ea, a, h, w), p_star * 1e-6) << "w = " << w;
        EXPECT_NEAR(p.translation[0].x, 0.0, 1e-9);
        lowest = std::min(lowest, p.factor);
        deepest = std::max(deepest, w);
    }
    // Past the limit the path falls through the flat position to the mirror
    // limit −P*, and rises again beyond the inverted position w = 2h.
    EXPECT_NEAR(lowest, -p_star, p_star * 0.02);
    EXPECT_GT(deepest, 2.0 * h);
    EXPECT_GT(r.points.back().factor, 0.0);
    EXPECT_GT(r.factorisations, r.increments);
}

// A pinned column along z of n members, the top free to shorten.
FrameModel column(std::size_t n, double length) {
    FrameModel m;
    for (std::size_t i = 0; i <= n; ++i) m.nodes.push_back({0, 0, length * double(i) / double(n)});
    for (std::size_t i = 0; i < n; ++i) m.members.push_back({{i, i + 1}, {1, 0, 0}});
    m.held.assign(n + 1, 0u);
    m.held[0] = HOLD_TRANSLATIONS | 0b100000u;
    m.held[n] = 0b011u;
    m.e = 2.1e8, m.g = 8.1e7, m.area = 1e-3, m.iy = 3e-7, m.iz = 1e-7, m.j = 2e-7;
    return m;
}

TEST(Column, FourElementsBifurcateWithinTwoTenthsOfAPercentOfEuler) {
    const double length = 3.0;
    const FrameModel m = column(1, length);
    const double euler = std::numbers::pi * std::numbers::pi * m.e * m.iz / (length * length);
    PathOptions o;
    o.first_factor = euler / 7.0;
    o.locate_tolerance = 1e-7;
    const PathResult r = trace_path(m, {{}, {0, 0, -1}}, o);
    ASSERT_TRUE(r.limit_found);
    // Without the second-order local terms four elements are some 5 % high.
    EXPECT_NEAR(r.limit, euler, euler * 0.002);
}

TEST(Column, SetStopEndsThePathAndAnUnheldColumnIsAMechanism) {
    FrameModel m = column(1, 3.0);
    StopFlag stop{true};
    EXPECT_THROW(trace_path(m, {{}, {0, 0, -1}}, {}, &stop), RunStopped);
    m.held[0] = 0u;
    EXPECT_THROW(trace_path(m, {{}, {0, 0, -1}}, {}), MechanismError);
}

// The tangent is the Hessian of the strain energy in displacement and spin:
// its symmetric part equals central differences of the internal forces
// (their skew part carries the spins' non-commuting), in a bent, twisted,
// stretched state of beams with semi-rigid hubs.
TEST(Corotational, TangentIsTheDerivativeOfTheInternalForces) {
    FrameModel m;
    m.nodes = {{0, 0, 0}, {1.0, 0.2, 0.3}, {1.8, -0.4, 0.5}};
    m.members = {{{0, 1}, {0, 0, 1}}, {{1, 2}, {0.3, 0, 1}}};
    m.held = {HOLD_ALL, 0u, 0u};
    m.hubs = HubKind::semi_rigid;
    m.spring = 40.0;
    m.e = 2.1e5, m.g = 8.0e4, m.area = 1e-2, m.iy = 3e-5, m.iz = 1e-5, m.j = 2e-5;
    const corotational::Layout l = corotational::make_layout(m, 2, {});
    corotational::State s = corotational::initial_state(l);
    Eigen::VectorXd kick(l.free);
    for (Eigen::Index i = 0; i < kick.size(); ++i) kick(i) = 0.03 * std::sin(1.7 * double(i) + 0.4);
    corotational::apply_increment(l, s, kick);
    Eigen::VectorXd f;
    Eigen::SparseMatrix<double> k;
    corotational::internal_forces(m, l, s, f, &k);
    const Eigen::MatrixXd dense(k);
    EXPECT_LT((dense - dense.transpose()).norm(), 1e-12 * dense.norm());
    Eigen::MatrixXd fd(l.free, l.free);
    const double step = 1e-6;
    for (int j = 0; j < l.free; ++j) {
        Eigen::VectorXd e = Eigen::VectorXd::Zero(l.free);
        e(j) = step;
        corotational::State plus = s, minus = s;
        corotational::apply_increment(l, plus, e);
        corotational::apply_increment(l, minus, -e);
        Eigen::VectorXd fp, fm;
        corotational::internal_forces(m, l, plus, fp, nullptr);
        corotational::internal_forces(m, l, minus, fm, nullptr);
        fd.col(j) = (fp - fm) / (2.0 * step);
    }
    const Eigen::MatrixXd sym = 0.5 * (fd + fd.transpose());
    EXPECT_LT((sym - dense).norm(), 1e-6 * dense.norm());
}

}  // namespace
}  // namespace sarvel

namespace sarvel {
namespace {

// A clamped shallow circular arch in the x-z plane, span 4 m, rise 0.2 m, of
// `count` straight beams, held in its plane; the apex is node count / 2.
FrameModel shallow_arch(std::size_t count) {
    const double span = 4.0, rise = 0.2;
    const double radius = (span * span / 4.0 + rise * rise) / (2.0 * rise);
    const double half = std::asin(span / 2.0 / radius);
    FrameModel m;
    for (std::size_t i = 0; i <= count; ++i) {
        const double a = -half + 2.0 * half * double(i) / double(count);
        m.nodes.push_back({radius * std::sin(a), 0.0, radius * std::cos(a) - (radius - rise)});
        m.held.push_back(0b101010u);  // y, and the rotations about x and z
    }
    for (std::size_t i = 0; i < count; ++i) m.members.push_back({{i, i + 1}, {0, 0, 1}});
    m.held.front() = m.held.back() = HOLD_ALL;
    m.e = 2.1e8, m.g = 2.1e8 / 2.6, m.area = 0.04 * 0.04, m.iy = std::pow(0.04, 4) / 12.0, m.iz = m.iy;
    m.j = 0.1406 * std::pow(0.04, 4);
    return m;
}

// The same arch as a CalculiX deck: B31 beams, NLGEOM, the apex load P in
// twenty equal increments, the apex displacement printed at each.
std::string arch_deck(const FrameModel& m, double p) {
    std::ostringstream d;
    d.precision(17);
    d << "*NODE, NSET=NALL\n";
    for (std::size_t i = 0; i < m.nodes.size(); ++i) d << i + 1 << ", " << m.nodes[i].x << ", 0, " << m.nodes[i].z << "\n";
    d << "*ELEMENT, TYPE=B31, ELSET=EALL\n";
    for (std::size_t i = 0; i < m.members.size(); ++i) d << i + 1 << ", " << i + 1 << ", " << i + 2 << "\n";
    const std::size_t apex = m.nodes.size() / 2 + 1;
    d << "*NSET, NSET=NAPEX\n" << apex << "\n";
    d << "*MATERIAL, NAME=M\n*ELASTIC\n2.1e8, 0.3\n";
    d << "*BEAM SECTION, ELSET=EALL, MATERIAL=M, SECTION=RECT\n0.04, 0.04\n0, 1, 0\n";
    d << "*BOUNDARY\n1, 1, 6\n" << m.nodes.size() << ", 1, 6\nNALL, 2, 2\n";
    d << "*STEP, NLGEOM, INC=1000\n*STATIC\n0.05, 1.0, 1e-6, 0.05\n";
    d << "*CLOAD\n" << apex << ", 3, " << -p << "\n";
    d << "*NODE PRINT, NSET=NAPEX\nU\n*END STEP\n";
    return d.str();
}

// The apex's vertical displacement at each time of a CalculiX .dat file.
std::vector<std::pair<double, double>> calculix_apex(const std::string& dat) {
    std::vector<std::pair<double, double>> out;
    std::istringstream in(dat);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find("and time");
        if (at == std::string::npos) continue;
        const double time = std::stod(line.substr(at + 8));
        while (std::getline(in, line) && line.find_first_not_of(' ') == std::string::npos) {
        }
        std::istringstream row(line);
        double node = 0, ux = 0, uy = 0, uz = 0;
        if (row >> node >> ux >> uy >> uz) out.emplace_back(time, uz);
    }
    return out;
}

TEST(ShallowArch, PathAgreesWithCalculixNlgeomUpTo95PercentOfTheLimit) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/ccx")) << "calculix-ccx is not installed";
    const std::size_t count = 40;
    const FrameModel m = shallow_arch(count);
    std::vector<Point3> load(m.nodes.size());
    load[count / 2] = {0, 0, -1};
    PathOptions o;
    o.divisions = 1;
    o.first_factor = 10.0;
    const PathResult r = trace_path(m, load, o);
    ASSERT_TRUE(r.limit_found) << r.points.size() << " " << r.points.back().factor << " " << r.points.back().displacement << " " << r.increments;
    const double p = 0.95 * r.limit;
    testing::TempDir dir;
    testing::spit(dir.file("luk.inp"), arch_deck(m, p));
    const std::string command = "cd " + testing::shell_quote(dir.path().string()) + " && ccx -i luk > ccx.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testing::slurp(dir.file("ccx.log"));
    const auto ccx = calculix_apex(testing::slurp(dir.file("luk.dat")));
    ASSERT_GE(ccx.size(), 10u);
    ASSERT_NEAR(ccx.back().first, 1.0, 1e-9);
    std::vector<double> factors;
    for (const auto& [time, uz] : ccx) factors.push_back(time * p);
    const auto ours = solve_at_factors(m, load, factors, 1);
    for (std::size_t k = 0; k < ccx.size(); ++k) {
        const double w = ours[k][count / 2].z;
        EXPECT_NEAR(ccx[k].second, w, 0.02 * std::abs(w)) << "at " << factors[k] << " of the limit " << r.limit;
    }
}

}  // namespace
}  // namespace sarvel
