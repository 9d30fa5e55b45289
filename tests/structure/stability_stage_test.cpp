#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>
#include <vector>

#include "fabrication/pack.h"
#include "run/processing_run.h"
#include "structure/arc_length.h"
#include "structure/nonlinear_stability.h"
#include "structure/structure.h"
#include "structure/structure_check.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// The load set the nonlinear check follows: the ultimate combination of the
// smallest linear buckling factor.
std::vector<Point3> stability_load(const StructureCheck& check) {
    return combination_loads(check.cases, check.combinations[stability_combination(check)].combination);
}

struct Dome {
    RunResult result;
    FabricationPack pack;
    bool ok = false;
};

Dome make_dome(const FormSnapshot& form, const std::filesystem::path& dir) {
    testing::ScopedCwd cwd(dir);
    Dome d;
    d.ok = run_processing(form, [](const std::string&) {}, &d.result);
    if (d.ok) {
        const SurfaceResult& s = d.result.surface;
        d.pack = build_fabrication_pack(s.merged.verts, s.edges, s.triangles, 0.001, 0.5);
    }
    return d;
}

StructureSettings settings(const std::string& joints) {
    StructureOptions o;
    o.joints = joints;
    return parse_structure_options(o);
}

// The form's default dome (12 x 12), computed once.
class DefaultDomeStability : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir;
        dome_ = new Dome(make_dome(default_form(), dir_->path()));
    }
    static void TearDownTestSuite() {
        delete dome_;
        delete dir_;
    }
    void SetUp() override { ASSERT_TRUE(dome_->ok); }
    static StructureCheck check(const std::string& joints) {
        return check_structure(dome_->pack, dome_->result.surface.merged.verts, dome_->result.surface.triangles,
                               settings(joints));
    }

    static inline testing::TempDir* dir_ = nullptr;
    static inline Dome* dome_ = nullptr;
};

// CalculiX NLGEOM on this dome's stability deck (the imperfect rigid frame,
// its load raised to 1.3 Λ) stops converging at 4.54 times the drifted snow's
// ultimate combination. The perfect frame's limit lies above the imperfect
// one's, and hubs of 10 kNm/rad lower the limit far below the rigid hubs'.
TEST_F(DefaultDomeStability, LimitsMatchCalculixAndFallWithImperfectionAndSofterHubs) {
    const StructureCheck rigid = check("rigid");
    PathOptions o;
    o.first_factor = rigid.stability.factor / 10.0;
    o.locate_tolerance = 1e-3;
    const PathResult perfect = trace_path(rigid.stability_frame, stability_load(rigid), o);
    ASSERT_TRUE(perfect.limit_found);
    double rigid_lambda = 0.0;
    struct Case {
        const char* joints;
    };
    for (const Case c : {Case{"rigid"}, Case{"10"}}) {
        const StructureCheck linear = check(c.joints);
        const NonlinearStability r = check_nonlinear_stability(linear, {true, 4.2, 300.0});
        EXPECT_EQ(r.combination_name, "1.35G+1.5Su0") << c.joints;
        EXPECT_EQ(r.paths.size(), 6u);
        EXPECT_EQ(r.holds, r.lambda >= 4.2);
        for (const StabilityPath& p : r.paths) {
            EXPECT_GE(p.limit, r.lambda);
            EXPECT_LE(p.points.size(), 200u);
        }
        if (std::string(c.joints) == "rigid") {
            EXPECT_NEAR(r.lambda, 4.54, 4.54 * 0.05);
            EXPECT_LT(r.lambda, perfect.limit);
            rigid_lambda = r.lambda;
        } else {
            EXPECT_LT(r.lambda, 0.5 * rigid_lambda);
            EXPECT_LT(r.lambda, r.linear);
        }
    }
}

// Before the loads from eight directions, the check followed one
// combination, 1.35G + 1.5S with the undrifted snow, on timber's mean
// moduli. There another co-rotational solver and CalculiX found the first
// hub snaps of the imperfect dome at 1.36 (10 kNm/rad), 3.66 (20) and 5.0
// (30) times that load. Under that combination the six paths here give the
// same snaps, near the crown, within 5 %.
TEST_F(DefaultDomeStability, UnderTheEarlierSnowCombinationSoftHubsSnapWhereTheReferenceFoundThem) {
    struct Case {
        const char* joints;
        double reference;
    };
    for (const Case c : {Case{"10", 1.36}, Case{"20", 3.66}, Case{"30", 5.0}}) {
        StructureCheck earlier = check(c.joints);
        ASSERT_EQ(earlier.cases[0].name, "G");
        ASSERT_EQ(earlier.cases[1].name, "S");
        ASSERT_NEAR(earlier.frame.e / earlier.stability_frame.e, 1.3, 1e-12);
        const std::size_t k = stability_combination(earlier);
        for (CombinationCheck& other : earlier.combinations) other.stability.factor = 0.0;
        earlier.combinations[k].combination.terms = {{0, 1.35}, {1, 1.5}};
        earlier.stability_frame = earlier.frame;  // mean moduli
        const std::vector<Point3> load = combination_loads(earlier.cases, earlier.combinations[k].combination);
        std::vector<double> axial;
        for (const MemberForces& f : solve_static(earlier.frame, {load}).front().members) axial.push_back(f.n);
        earlier.stability.factor = buckling_factor(earlier.frame, axial, 4).factor;
        earlier.combinations[k].stability.factor = earlier.stability.factor;
        const NonlinearStability r = check_nonlinear_stability(earlier, {true, 1.0, 300.0});
        EXPECT_NEAR(r.lambda, c.reference, 0.05 * c.reference) << c.joints;
        EXPECT_NE(r.paths[r.governing].shape, "mod 1") << c.joints;  // a hub snap, not a strut bow
    }
}

TEST_F(DefaultDomeStability, AtTheDesignLoadTheNonlinearDisplacementsAreTheLinearOnes) {
    const StructureCheck rigid = check("rigid");
    const std::vector<Point3> linear = solve_static(rigid.frame, {stability_load(rigid)}).front().translation;
    const std::vector<Point3> nonlinear = solve_at_factors(rigid.frame, stability_load(rigid), {1.0}, 4).front();
    double largest = 0.0;
    for (const Point3& p : linear) largest = std::max(largest, norm(p));
    for (std::size_t c = 0; c < linear.size(); ++c) {
        EXPECT_LE(norm(nonlinear[c] - linear[c]), 0.02 * largest) << "connector " << c + 1;
    }
}

TEST_F(DefaultDomeStability, ASetStopEndsTheCheck) {
    const StructureCheck rigid = check("rigid");
    StopFlag stop{true};
    EXPECT_THROW(check_nonlinear_stability(rigid, {true, 4.2, 300.0}, &stop), RunStopped);
}

// Each increment of a CalculiX .dat file: its time and the largest connector
// displacement, mm.
std::vector<std::pair<double, double>> calculix_increments_mm(const std::string& dat) {
    std::istringstream in(dat);
    std::string line;
    std::vector<std::pair<double, double>> out;
    while (std::getline(in, line)) {
        const std::size_t at = line.find("and time");
        if (at != std::string::npos) {
            out.emplace_back(std::stod(line.substr(at + 8)), 0.0);
            continue;
        }
        std::istringstream row(line);
        double node = 0, x = 0, y = 0, z = 0;
        if (!out.empty() && row >> node >> x >> y >> z) {
            out.back().second = std::max(out.back().second, std::sqrt(x * x + y * y + z * z) * 1000.0);
        }
    }
    return out;
}

// The path's largest displacement at a load factor below its limit, read
// linearly between its points, mm; 0 when the path does not reach it.
double path_mm(const StabilityPath& path, double factor) {
    const auto& points = path.points;
    for (std::size_t k = 1; k < points.size() && points[k - 1][0] < path.limit; ++k) {
        if (points[k - 1][0] <= factor && points[k][0] >= factor) {
            const double f = (factor - points[k - 1][0]) / (points[k][0] - points[k - 1][0]);
            return points[k - 1][1] + f * (points[k][1] - points[k - 1][1]);
        }
    }
    return 0.0;
}

// Runs the stage with the stability check; gives its check and log.
StructureCheck stage(const Dome& dome, const testing::TempDir& out, const std::string& joints,
                     std::vector<std::string>& log) {
    StructureStageOptions o;
    o.obj_path = out.file("kupola.obj");
    o.settings = settings(joints);
    o.stability = {true, 4.2, 300.0};
    return structure_main_function(dome.result.surface, o, [&](const std::string& l) { log.push_back(l); });
}

TEST_F(DefaultDomeStability, StageWritesTheObjectAndWarnsWithTheStiffnessThatReachesTheTarget) {
    testing::TempDir out;
    std::vector<std::string> log;
    const StructureCheck r = stage(*dome_, out, "10", log);
    ASSERT_TRUE(r.nonlinear.has_value());
    const NonlinearStability& s = *r.nonlinear;
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(testing::slurp(out.file("kupola_statika.json")));
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.at("stabilnost").items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Lambda", "lambda_linearno", "odnos", "cilj", "drzi", "putanje"}));
    EXPECT_DOUBLE_EQ(j["stabilnost"]["Lambda"].get<double>(), s.lambda);
    EXPECT_FALSE(j["stabilnost"]["drzi"].get<bool>());
    EXPECT_EQ(j["stabilnost"]["putanje"].size(), 6u);
    EXPECT_TRUE(std::filesystem::exists(out.file("kupola_stabilnost.inp")));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("⚠️ Upozorenje: nelinearna stabilnost Λ = ", 0), 0u) << log.back();
    EXPECT_NE(log.back().find("K ≈ "), std::string::npos) << log.back();
    // The search doubles K from 10: under the drifted snow, with timber's E
    // over γ_M, 320 kNm/rad is the first to reach the target here, then
    // 226 between 160 and 320 is tried.
    ASSERT_TRUE(s.needed_spring.has_value());
    EXPECT_GT(*s.needed_spring, 160.0);
    EXPECT_LE(*s.needed_spring, 320.0);
}

// CalculiX reaches 0.9 Λ on the stability deck of the rigid dome and follows
// the path: its largest displacement at each of its increments within 1 % of
// the path's (0.1 to 0.5 % measured) up to three quarters of Λ, and within
// 5 % at 0.9 Λ (3.8 % measured), where its own limit lies 3 % below ours.
TEST_F(DefaultDomeStability, CalculixFollowsTheRigidDomesStabilityDeckTo09Lambda) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/ccx")) << "calculix-ccx is not installed";
    testing::TempDir out;
    std::vector<std::string> log;
    const StructureCheck r = stage(*dome_, out, "rigid", log);
    ASSERT_TRUE(r.nonlinear.has_value());
    const NonlinearStability& s = *r.nonlinear;
    EXPECT_EQ(log.back().rfind("🧭 Nelinearna stabilnost: Λ = ", 0), 0u) << log.back();
    const std::string command =
        "cd " + testing::shell_quote(out.path().string()) + " && ccx -i kupola_stabilnost > ccx.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testing::slurp(out.file("ccx.log"));
    const auto increments = calculix_increments_mm(testing::slurp(out.file("kupola_stabilnost.dat")));
    ASSERT_GE(increments.size(), 3u);
    EXPECT_NEAR(increments.back().first, 1.0, 1e-9);
    for (const auto& [time, ccx] : increments) {
        const double factor = time * 0.9 * s.lambda;
        const double ours = path_mm(s.paths[s.governing], factor);
        ASSERT_GT(ours, 0.0) << factor;
        EXPECT_NEAR(ccx, ours, (factor <= 0.75 * s.lambda ? 0.01 : 0.05) * ours) << "at " << factor;
    }
}

}  // namespace
}  // namespace sarvel
