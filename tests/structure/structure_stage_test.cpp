#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "run/processing_run.h"
#include "common/number_format.h"
#include "fabrication/pack.h"
#include "structure/structure.h"
#include "structure/structure_check.h"
#include "structure/structure_files.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// A run of the form (no extra outputs) and the pack of its surface.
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

StructureSettings settings(const std::string& joints, const std::string& supports = "pinned") {
    StructureOptions o;
    o.joints = joints;
    o.supports = supports;
    return parse_structure_options(o);
}

StructureCheck check(const Dome& d, const StructureSettings& s) {
    return check_structure(d.pack, d.result.surface.merged.verts, d.result.surface.triangles, s);
}

double largest(const std::vector<Point3>& v) {
    double m = 0.0;
    for (const Point3& p : v) m = std::max(m, norm(p));
    return m;
}

// The form's default dome (12 x 12), computed once.
class DefaultDomeStructure : public ::testing::Test {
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

    static inline testing::TempDir* dir_ = nullptr;
    static inline Dome* dome_ = nullptr;
};

// Figures of an independent computation of the default dome, to the digits
// given: the hinged truss snaps through below the design snow, stiff hubs
// raise the factor many times, and bending raises the utilisation.
TEST_F(DefaultDomeStructure, MatchesIndependentFigures) {
    struct Case {
        const char* joints;
        double lambda, lambda_unit;
        double utilisation;  // 0 when not given
    };
    for (const Case& c : {Case{"pinned", 0.82, 0.01, 0.48}, Case{"rigid", 11.8, 0.1, 0.54}, Case{"1", 1.5, 0.1, 0},
                          Case{"10", 6.2, 0.1, 0}}) {
        const StructureCheck r = check(*dome_, settings(c.joints));
        EXPECT_NEAR(r.stability.factor, c.lambda, c.lambda_unit / 2) << c.joints;
        EXPECT_NEAR(r.hinged.factor, 0.82, 0.005) << c.joints;
        if (c.utilisation > 0) {
            EXPECT_NEAR(r.utilisation.value, c.utilisation, 0.005) << c.joints;
        }
        EXPECT_EQ(r.supports, 12u);
    }
}

TEST_F(DefaultDomeStructure, EveryLoadSetIsInEquilibrium) {
    for (const auto& [joints, supports] : {std::pair{"pinned", "pinned"}, std::pair{"rigid", "pinned"},
                                           std::pair{"10", "pinned"}, std::pair{"rigid", "fixed"}}) {
        const StructureCheck r = check(*dome_, settings(joints, supports));
        for (std::size_t k = 0; k < LOAD_SETS; ++k) {
            double scale = 0.0;
            for (const Point3& f : r.loads[k]) scale += norm(f);
            ASSERT_GT(scale, 0.0) << load_set_name(k);
            EXPECT_LE(norm(r.total_load[k] + r.reaction_sum[k]), 1e-9 * scale)
                << joints << " " << supports << " " << load_set_name(k);
        }
        // Snow loads press down; the wind lifts the lee side and pushes along +x.
        EXPECT_LT(r.total_load[CASE_S].z, 0.0);
        EXPECT_LT(r.total_load[CASE_S_HALF].z, r.total_load[CASE_S].z * 0.5);
        EXPECT_GT(r.total_load[CASE_W].x, 0.0);
    }
}

TEST_F(DefaultDomeStructure, SemiRigidHubsSpanTheTrussAndTheRigidFrame) {
    const std::vector<Point3> truss = check(*dome_, settings("pinned")).deflected;
    const std::vector<Point3> rigid = check(*dome_, settings("rigid")).deflected;
    const std::vector<Point3> soft = check(*dome_, settings("1e-4")).deflected;
    const std::vector<Point3> stiff = check(*dome_, settings("1e11")).deflected;
    ASSERT_EQ(truss.size(), soft.size());
    const double t = largest(truss), r = largest(rigid);
    for (std::size_t c = 0; c < truss.size(); ++c) {
        EXPECT_LE(norm(soft[c] - truss[c]), 1e-6 * t) << c;
        EXPECT_LE(norm(stiff[c] - rigid[c]), 1e-6 * r) << c;
    }
    EXPECT_LT(r, t);  // the stiff hubs carry part of the load by bending
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(DefaultDomeStructure, StageWritesItsThreeFilesAndShortLines) {
    testing::TempDir out;
    StructureStageOptions o;
    o.obj_path = out.file("kupola.obj");
    o.settings = settings("pinned");
    std::vector<std::string> log;
    const StructureCheck r = structure_main_function(dome_->result.surface, o, [&](const std::string& l) {
        log.push_back(l);
    });
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0], "✅ Sačuvan: " + out.file("kupola_statika.csv"));
    EXPECT_EQ(log[1], "✅ Sačuvan: " + out.file("kupola_statika.json"));
    EXPECT_EQ(log[2], "✅ Sačuvan: " + out.file("kupola_statika.inp"));
    EXPECT_EQ(log[3], "🏗️ Najveća iskorišćenost: 0.479 (štap 144, K1)");
    EXPECT_EQ(log[4], "📉 Najveći ugib (G + S): 5.031 mm (čvor 21), raspon/ugib 1590");
    // The hinged dome snaps through below the design load: said as a warning.
    EXPECT_EQ(log[5].rfind("⚠️ Upozorenje: λ = 0.819 (čvorni oblik, čvorovi ", 0), 0u) << log[5];
    EXPECT_EQ(log[7].rfind("⚖️ Masa štapova: 551.9", 0), 0u) << log[7];

    const std::vector<std::string> csv = lines_of(testing::slurp(out.file("kupola_statika.csv")));
    ASSERT_EQ(csv.size(), 241u);
    EXPECT_EQ(csv[0], "Štap,Vrsta,Čvor 1,Čvor 2,Dužina (m),N K1 (kN),N K2 (kN),N K3 (kN),Iskorišćenost,Kombinacija");
    EXPECT_EQ(testing::csv_fields(csv[144]).at(8), format_double(r.struts[143].utilisation));

    const auto j = nlohmann::json::parse(testing::slurp(out.file("kupola_statika.json")));
    EXPECT_EQ(j["ulaz"]["cvorovi"], "pinned");
    EXPECT_EQ(j["najveca_iskoriscenost"]["stap"], 144);
    EXPECT_DOUBLE_EQ(j["lambda"]["vrednost"].get<double>(), r.stability.factor);
    EXPECT_EQ(j["lambda"]["vrsta"], "cvorni oblik");
    EXPECT_DOUBLE_EQ(j["najveci_ugib_D"]["mm"].get<double>(), r.deflection.value * 1000.0);
    EXPECT_TRUE(j["najveci_moment_u_cvoru"].is_null());
    for (const char* set : {"G", "S", "S½", "W", "K1", "K2", "K3", "D"}) {
        const auto& c = j["slucajevi"][set];
        EXPECT_NEAR(c["ukupno_opterecenje_kN"][2].get<double>(), -c["zbir_reakcija_kN"][2].get<double>(), 1e-9)
            << set;
    }

    // Given the pack the fabrication stage built, the stage writes the same bytes.
    testing::TempDir given;
    o.obj_path = given.file("kupola.obj");
    const auto& s = dome_->result.surface;
    const FabricationPack pack = build_fabrication_pack(s.merged.verts, s.edges, s.triangles, o.length_tol, o.angle_tol);
    structure_main_function(s, o, [](const std::string&) {}, nullptr, nullptr, &pack);
    for (const char* name : {"kupola_statika.csv", "kupola_statika.json", "kupola_statika.inp"}) {
        EXPECT_EQ(testing::slurp(given.file(name)), testing::slurp(out.file(name))) << name;
    }
}

// The displacements of nodes 1..count in the first step of a CalculiX .dat file.
std::vector<Point3> calculix_displacements(const std::string& dat, std::size_t count) {
    std::vector<Point3> u(count);
    std::istringstream in(dat);
    std::string line;
    while (std::getline(in, line) && line.find("displacements") == std::string::npos) {
    }
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::size_t node = 0;
        Point3 p;
        if (!(row >> node >> p.x >> p.y >> p.z)) {
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            break;
        }
        if (node >= 1 && node <= count) u[node - 1] = p;
    }
    return u;
}

// Runs CalculiX on the stage's deck for the hubs; gives our K1 displacements
// and CalculiX's.
std::pair<std::vector<Point3>, std::vector<Point3>> ours_and_calculix(const Dome& dome, const std::string& joints) {
    testing::TempDir out;
    StructureStageOptions o;
    o.obj_path = out.file("kupola.obj");
    o.settings = settings(joints);
    const StructureCheck r = structure_main_function(dome.result.surface, o, [](const std::string&) {});
    const std::vector<Point3> ours = solve_static(r.frame, {r.loads[COMB_K1]}).front().translation;
    const std::string command =
        "cd " + testing::shell_quote(out.path().string()) + " && ccx -i kupola_statika > ccx.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << testing::slurp(out.file("ccx.log"));
    return {ours, calculix_displacements(testing::slurp(out.file("kupola_statika.dat")), ours.size())};
}

TEST_F(DefaultDomeStructure, CalculixGivesTheTrussDisplacements) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/ccx")) << "calculix-ccx is not installed";
    const auto [ours, ccx] = ours_and_calculix(*dome_, "pinned");
    const double scale = largest(ours);
    ASSERT_GT(scale, 0.0);
    for (std::size_t c = 0; c < ours.size(); ++c) {
        EXPECT_LE(norm(ccx[c] - ours[c]), 1e-6 * scale) << "connector " << c + 1;
    }
}

TEST_F(DefaultDomeStructure, CalculixGivesTheRigidFramesLargestDisplacementWithinFivePercent) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/ccx")) << "calculix-ccx is not installed";
    const auto [ours, ccx] = ours_and_calculix(*dome_, "rigid");
    EXPECT_NEAR(largest(ccx), largest(ours), 0.05 * largest(ours));
}

TEST_F(DefaultDomeStructure, SemiRigidDeckIsTheRigidFrameAndSaysSo) {
    const StructureCheck semi = check(*dome_, settings("10"));
    const StructureCheck rigid = check(*dome_, settings("rigid"));
    const std::vector<std::string> a = lines_of(structure_inp_text(settings("10"), semi));
    const std::vector<std::string> b = lines_of(structure_inp_text(settings("rigid"), rigid));
    EXPECT_EQ(a.at(0), "** Polukruti cvorovi (K = 10 kNm/rad) nisu u ovom ulazu: zapisan je kruti okvir");
    EXPECT_EQ(std::vector<std::string>(a.begin() + 1, a.end()), std::vector<std::string>(b.begin() + 1, b.end()));
    for (const std::string& line : a) EXPECT_LE(line.size(), 4 * 22u + 20u);
}

TEST(StructureMechanism, DomeOnOnePointFailsNamingFreeConnectorsAndWritesNothing) {
    testing::TempDir dir;
    FormSnapshot form = default_form();
    form.texts[9] = "0";  // z_cut 0: the lowest point carries the whole shell
    const Dome dome = make_dome(form, dir.path());
    ASSERT_TRUE(dome.ok);
    testing::TempDir out;
    StructureStageOptions o;
    o.obj_path = out.file("kupola.obj");
    o.settings = settings("pinned");
    try {
        structure_main_function(dome.result.surface, o, [](const std::string&) {});
        FAIL() << "a mechanism was solved";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("mehanizam"), std::string::npos) << what;
        EXPECT_NE(what.find("slobodni čvorovi: "), std::string::npos) << what;
    }
    EXPECT_EQ(testing::entries_in(out.path()), 0u);
}

// A run asked for the check writes its three files after the others and ends
// with its lines; a bad setting or a mechanism ends the run with one line.
TEST(StructureRun, RunWritesTheCheckOnlyWhenAskedAndFailsCleanly) {
    struct Case {
        const char* z_cut;
        const char* section;
        bool ok;
        const char* last_line;  // its start
        std::size_t files;      // in the folder afterwards
    };
    for (const Case& c : {Case{"2.0", "rect:45:95", true, "✅ Gotovo!", 11},
                          Case{"2.0", "rect:45", false, "❌ Greška: --section: presek mora biti rect:B:H", 0},
                          Case{"0", "rect:45:95", false, "❌ Greška: oslonci ne drže konstrukciju (mehanizam", 8}}) {
        testing::TempDir dir;
        testing::ScopedCwd cwd(dir.path());
        FormSnapshot form = default_form();
        form.texts[ZCUT_FIELD] = c.z_cut;
        form.extras.structure = true;
        form.extras.structure_options.joints = "pinned";
        form.extras.structure_options.section = c.section;
        std::vector<std::string> log;
        RunResult result;
        EXPECT_EQ(run_processing(form, [&](const std::string& l) { log.push_back(l); }, &result), c.ok);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().rfind(c.last_line, 0), 0u) << log.back();
        EXPECT_EQ(testing::entries_in(dir.path()), c.files) << c.z_cut << " " << c.section;
        if (c.ok) {
            ASSERT_TRUE(result.structure.has_value());
            EXPECT_NEAR(result.structure->stability.factor, 0.82, 0.005);
            EXPECT_EQ(result.written_files.back(), (dir.path() / "sarvel_dunak_ellipse_statika.inp").string());
        }
    }
}

}  // namespace
}  // namespace sarvel
