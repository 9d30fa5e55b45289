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

// The loads of the independent computation below: 1.35 × (struts' weight
// and 0.25 kN/m² of cladding) + 1.5 × 0.8 kN/m² of snow on every triangle
// facing up (0.8·area·n_z), each triangle's share a third to each corner.
std::vector<Point3> reference_loads(const Dome& d, const StructureCheck& r) {
    const StructureSettings s = settings("rigid");
    std::vector<Point3> f(r.frame.nodes.size());
    std::vector<long> of(d.result.surface.merged.verts.size(), -1);
    for (std::size_t c = 0; c < d.pack.connectors.size(); ++c) of[d.pack.connectors[c].vertex] = static_cast<long>(c);
    for (const Strut& strut : d.pack.struts) {
        const double half = 1.35 * s.material.density * GRAVITY * s.section.area / 1000.0 * strut.length / 2.0;
        for (const std::size_t c : strut.connectors) f[c].z -= half;
    }
    const auto& v = d.result.surface.merged.verts;
    for (const TriangleIndices& t : d.result.surface.triangles) {
        const Point3 n = cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]);
        const double area = norm(n) / 2.0;
        const double nz = n.z / norm(n);
        const double down = 1.35 * 0.25 * area + (nz > 0.0 ? 1.5 * 0.8 * area * nz : 0.0);
        for (const std::size_t k : t) f[static_cast<std::size_t>(of[k])].z -= down / 3.0;
    }
    return f;
}

// Figures of an independent computation of the default dome under those
// loads, on the mean stiffness, to the digits given: the hinged truss snaps
// through below the design snow, and stiff hubs raise the factor many times.
TEST_F(DefaultDomeStructure, MatchesIndependentFigures) {
    struct Case {
        const char* joints;
        double lambda, lambda_unit;
    };
    for (const Case& c : {Case{"pinned", 0.82, 0.01}, Case{"rigid", 11.8, 0.1}, Case{"1", 1.5, 0.1},
                          Case{"10", 6.2, 0.1}}) {
        const StructureCheck r = check(*dome_, settings(c.joints));
        const std::vector<double> n = [&] {
            std::vector<double> axial;
            for (const MemberForces& f : solve_static(r.frame, {reference_loads(*dome_, r)}).front().members) {
                axial.push_back(f.n);
            }
            return axial;
        }();
        const int divisions = r.frame.hubs == HubKind::pinned ? 1 : 4;
        EXPECT_NEAR(buckling_factor(r.frame, n, divisions).factor, c.lambda, c.lambda_unit / 2) << c.joints;
        EXPECT_EQ(r.supports, 12u);
    }
}

// On the default dome: every case and combination is in equilibrium, the
// support reactions add up to the sum, the wind lifts the light roof, and
// the smallest λ is the smallest of the ultimate combinations'.
TEST_F(DefaultDomeStructure, EveryCaseAndCombinationIsInEquilibrium) {
    for (const auto& [joints, supports] : {std::pair{"pinned", "pinned"}, std::pair{"rigid", "pinned"},
                                           std::pair{"10", "pinned"}, std::pair{"rigid", "fixed"}}) {
        const StructureCheck r = check(*dome_, settings(joints, supports));
        ASSERT_EQ(r.cases.size(), 18u);
        for (std::size_t k = 0; k < r.cases.size(); ++k) {
            double scale = 0.0;
            for (const Point3& f : r.cases[k].forces) scale += norm(f);
            ASSERT_GT(scale, 0.0) << r.cases[k].name;
            EXPECT_LE(norm(r.case_total[k] + r.case_reaction_sum[k]), 1e-9 * scale)
                << joints << " " << supports << " " << r.cases[k].name;
        }
        double smallest = std::numeric_limits<double>::infinity();
        for (const CombinationCheck& k : r.combinations) {
            double scale = 0.0;
            for (const Point3& f : combination_loads(r.cases, k.combination)) scale += norm(f);
            EXPECT_LE(norm(k.total_load + k.reaction_sum), 1e-9 * scale) << joints << " " << k.combination.name;
            if (k.combination.state == LimitState::ultimate) smallest = std::min(smallest, k.stability.factor);
        }
        EXPECT_EQ(r.stability.factor, smallest);
        // The light roof: every wind case lifts it; drifted snow outweighs the undrifted.
        for (std::size_t k = 0; k < r.cases.size(); ++k) {
            if (r.cases[k].kind == CaseKind::wind) {
                EXPECT_GT(r.case_total[k].z, 0.0) << r.cases[k].name;
            } else if (r.cases[k].kind == CaseKind::drifted_snow) {
                EXPECT_LT(r.case_total[k].z, r.case_total[1].z) << r.cases[k].name;
            }
        }
        EXPECT_EQ(r.reactions.size(), 12u);
    }
}

TEST_F(DefaultDomeStructure, SemiRigidHubsSpanTheTrussAndTheRigidFrame) {
    // The displacements under the undrifted snow, one case for all four.
    const std::vector<Point3> snow = check(*dome_, settings("pinned")).cases.at(1).forces;
    const auto under_snow = [&](const char* joints) {
        return solve_static(structure_frame(dome_->pack, settings(joints)), {snow}).front().translation;
    };
    const std::vector<Point3> truss = under_snow("pinned");
    const std::vector<Point3> rigid = under_snow("rigid");
    const std::vector<Point3> soft = under_snow("1e-4");
    const std::vector<Point3> stiff = under_snow("1e11");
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
    ASSERT_EQ(log.size(), 11u);
    EXPECT_EQ(log[0], "✅ Sačuvan: " + out.file("kupola_statika.csv"));
    EXPECT_EQ(log[1], "✅ Sačuvan: " + out.file("kupola_statika.json"));
    EXPECT_EQ(log[2], "✅ Sačuvan: " + out.file("kupola_statika.inp"));
    EXPECT_EQ(log[3], "🧮 Ulaz: čvorovi zglobni, oslonci zglobni, presek rect:45:95, materijal c24, gp 0.25, sk 1, "
                      "qp 0.5 kN/m², c_pe 0.8/-1.2/0, klasa upotrebe 2");
    EXPECT_EQ(log[4].rfind("⚠️ Upozorenje: iskorišćenost ", 0), 0u) << log[4];
    EXPECT_EQ(log[5].rfind("📉 Najveći ugib: ", 0), 0u) << log[5];
    EXPECT_NE(log[5].find("granica raspon/300 = 26.667 mm"), std::string::npos) << log[5];
    // The hinged dome snaps through below the design load: said as a warning.
    EXPECT_EQ(log[6].rfind("⚠️ Upozorenje: λ = 0.334 (čvorni oblik, čvorovi ", 0), 0u) << log[6];
    EXPECT_EQ(log[7].rfind("⚠️ Upozorenje: λ sa zglobnim čvorovima: 0.334", 0), 0u) << log[7];
    EXPECT_EQ(log[8].rfind("⬆️ ", 0), 0u) << log[8];
    EXPECT_EQ(log[9].rfind("⚖️ Masa štapova: 551.9", 0), 0u) << log[9];
    EXPECT_EQ(log[10], "📋 Ocena: " + structure_verdict(r, o.settings));
    EXPECT_NE(log[10].find("ne zadovoljava: "), std::string::npos) << log[10];
    EXPECT_NE(log[10].find("ovo nije projekat inženjera"), std::string::npos) << log[10];

    const std::vector<std::string> csv = lines_of(testing::slurp(out.file("kupola_statika.csv")));
    ASSERT_EQ(csv.size(), 241u);
    EXPECT_EQ(csv[0], "Štap,Vrsta,Čvor 1,Čvor 2,Dužina (m),N min (kN),N max (kN),χ,Iskorišćenost,Kombinacija");
    const std::size_t worst = r.utilisation.where;
    EXPECT_EQ(testing::csv_fields(csv[worst + 1]).at(8), format_double(r.struts[worst].utilisation));
    EXPECT_EQ(testing::csv_fields(csv[worst + 1]).at(9), combination_name(r, r.utilisation.combination));

    const auto j = nlohmann::json::parse(testing::slurp(out.file("kupola_statika.json")));
    EXPECT_EQ(j["ulaz"]["cvorovi"], "pinned");
    EXPECT_EQ(j["napomena"], "ovo nije projekat inženjera");
    EXPECT_EQ(j["ocena"], structure_verdict(r, o.settings));
    EXPECT_EQ(j["najveca_iskoriscenost"]["stap"], worst + 1);
    EXPECT_DOUBLE_EQ(j["lambda"]["vrednost"].get<double>(), r.stability.factor);
    EXPECT_EQ(j["lambda"]["vrsta"], "cvorni oblik");
    EXPECT_DOUBLE_EQ(j["najveci_ugib"]["mm"].get<double>(), r.deflection.value * 1000.0);
    EXPECT_TRUE(j["najveci_moment_u_cvoru"].is_null());
    EXPECT_EQ(j["slucajevi"].size(), 18u);
    for (const char* name : {"G", "S", "Su0", "Su315", "W0", "W315"}) {
        const auto& c = j["slucajevi"][name];
        EXPECT_NEAR(c["ukupno_kN"][2].get<double>(), -c["zbir_reakcija_kN"][2].get<double>(), 1e-9) << name;
    }
    EXPECT_EQ(j["kombinacije"].size(), r.combinations.size());
    const auto& uplift = j["kombinacije"]["G+1.5W0"];
    EXPECT_EQ(uplift["stanje"], "nosivost");
    EXPECT_EQ(uplift["faktori"]["G"], 1.0);
    EXPECT_EQ(uplift["faktori"]["W0"], 1.5);
    EXPECT_TRUE(uplift["lambda"].is_number());
    ASSERT_EQ(j["reakcije"].size(), 12u);
    for (const auto& support : j["reakcije"]) {
        for (const char* key : {"cvor", "x", "y", "z", "najvise_dole_kN", "najvise_gore_kN", "horizontalno_kN"}) {
            EXPECT_TRUE(support.contains(key)) << key;
        }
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

// The rows "node x y z" of the first block of a CalculiX .dat file whose
// header holds the word, for nodes 1..count.
std::vector<Point3> calculix_block(const std::string& dat, const std::string& word, std::size_t count) {
    std::vector<Point3> v(count);
    std::istringstream in(dat);
    std::string line;
    while (std::getline(in, line) && line.find(word) == std::string::npos) {
    }
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::size_t node = 0;
        Point3 p;
        if (!(row >> node >> p.x >> p.y >> p.z)) {
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            break;
        }
        if (node >= 1 && node <= count) v[node - 1] = p;
    }
    return v;
}

// The displacements of nodes 1..count in the first step of a CalculiX .dat file.
std::vector<Point3> calculix_displacements(const std::string& dat, std::size_t count) {
    return calculix_block(dat, "displacements", count);
}

// Cuts the stage's deck after its first step (G), so that CalculiX solves
// only what a test compares.
void keep_first_step(const std::string& path) {
    const std::string deck = testing::slurp(path);
    const std::size_t end = deck.find("*END STEP\n");
    ASSERT_NE(end, std::string::npos);
    std::ofstream(path, std::ios::binary) << deck.substr(0, end + 10);
}

// Runs CalculiX on the stage's deck for the hubs; gives our displacements
// under G (the deck's first step) and CalculiX's.
std::pair<std::vector<Point3>, std::vector<Point3>> ours_and_calculix(const Dome& dome, const std::string& joints) {
    testing::TempDir out;
    StructureStageOptions o;
    o.obj_path = out.file("kupola.obj");
    o.settings = settings(joints);
    const StructureCheck r = structure_main_function(dome.result.surface, o, [](const std::string&) {});
    const std::vector<Point3> ours = solve_static(r.frame, {r.cases.front().forces}).front().translation;
    keep_first_step(out.file("kupola_statika.inp"));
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


// The first factor of every buckling step of a CalculiX .dat file, in order.
std::vector<double> calculix_buckling_factors(const std::string& dat) {
    std::vector<double> out;
    std::istringstream in(dat);
    for (std::string line; std::getline(in, line);) {
        if (line.find("B U C K L I N G") == std::string::npos) continue;
        while (std::getline(in, line)) {
            std::istringstream row(line);
            int mode = 0;
            double factor = 0.0;
            if (row >> mode >> factor && mode == 1) {
                out.push_back(factor);
                break;
            }
        }
    }
    return out;
}

// Runs CalculiX on the stage's deck for the form and hubs (its first step
// only, when asked); gives the check and the .dat file.
std::pair<StructureCheck, std::string> calculix_run(const FormSnapshot& form, const std::string& joints,
                                                   bool first_step_only) {
    testing::TempDir dir;
    const Dome dome = make_dome(form, dir.path());
    EXPECT_TRUE(dome.ok);
    testing::TempDir out;
    StructureStageOptions o;
    o.obj_path = out.file("kupola.obj");
    o.settings = settings(joints);
    StructureCheck r = structure_main_function(dome.result.surface, o, [](const std::string&) {});
    if (first_step_only) keep_first_step(out.file("kupola_statika.inp"));
    const std::string command =
        "cd " + testing::shell_quote(out.path().string()) + " && ccx -i kupola_statika > ccx.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << testing::slurp(out.file("ccx.log"));
    return {std::move(r), testing::slurp(out.file("kupola_statika.dat"))};
}

// The buckling factor of every ultimate combination of a small rigid-hub
// dome against CalculiX's on the deck (8 quadratic beam elements per strut,
// E_mean, so its factors are divided by γ_M): within 3 %.
TEST(StructureCalculix, BucklingFactorOfEveryUltimateCombination) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/ccx")) << "calculix-ccx is not installed";
    FormSnapshot form = default_form();
    form.texts[N_FIELD] = "6";
    form.texts[SEGS_FIELD] = "6";
    const auto [r, dat] = calculix_run(form, "rigid", false);
    const std::vector<double> ccx = calculix_buckling_factors(dat);
    std::vector<const CombinationCheck*> ultimate;
    for (const CombinationCheck& k : r.combinations) {
        if (k.combination.state == LimitState::ultimate) ultimate.push_back(&k);
    }
    ASSERT_EQ(ccx.size(), ultimate.size());
    const double gamma = settings("rigid").material.gamma_m;
    for (std::size_t i = 0; i < ccx.size(); ++i) {
        EXPECT_NEAR(ccx[i] / gamma, ultimate[i]->stability.factor, 0.03 * ultimate[i]->stability.factor)
            << ultimate[i]->combination.name;
    }
}

// The reactions of every support of the default pin-jointed dome under G
// (the deck's first step) against CalculiX's, to 1e-4 of the largest, and
// their sum against the load to 1e-9.
TEST_F(DefaultDomeStructure, CalculixGivesEverySupportsReaction) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/ccx")) << "calculix-ccx is not installed";
    const auto [r, dat] = calculix_run(default_form(), "pinned", true);
    const StaticSolution ours = solve_static(r.frame, {r.cases.front().forces}).front();
    const std::vector<Point3> ccx = calculix_block(dat, "forces", r.frame.nodes.size());
    double largest_reaction = 0.0;
    Point3 sum{};
    for (const Point3& f : ours.reaction) {
        largest_reaction = std::max(largest_reaction, norm(f));
        sum = sum + f;
    }
    ASSERT_GT(largest_reaction, 0.0);
    EXPECT_LE(norm(sum + r.case_total.front()), 1e-9 * largest_reaction);
    for (std::size_t c = 0; c < ours.reaction.size(); ++c) {
        if (r.frame.held[c] == 0) continue;
        // CalculiX prints K·u at the node, what its struts pass on to it; the
        // support takes that less the load applied at the support itself.
        EXPECT_LE(norm(ccx[c] - r.cases.front().forces[c] - ours.reaction[c]), 1e-4 * largest_reaction)
            << "support " << c + 1;
    }
}

TEST_F(DefaultDomeStructure, SemiRigidDeckIsTheRigidFrameAndSaysSo) {
    const StructureCheck semi = check(*dome_, settings("10"));
    const StructureCheck rigid = check(*dome_, settings("rigid"));
    const std::vector<std::string> a = lines_of(structure_inp_text(settings("10"), semi));
    const std::vector<std::string> b = lines_of(structure_inp_text(settings("rigid"), rigid));
    EXPECT_EQ(a.at(0), "** Polukruti cvorovi (K = 10 kNm/rad) nisu u ovom ulazu: zapisan je kruti okvir");
    EXPECT_EQ(std::vector<std::string>(a.begin() + 1, a.end()), std::vector<std::string>(b.begin() + 1, b.end()));
    for (const std::string& line : a) EXPECT_LE(line.size(), 132u);  // what CalculiX reads of a line
}

// A load whose forces overflow fails naming the option, the case and the
// numbers, before anything of the check is written. (The options refuse such
// a load when read; settings made otherwise meet this guard.)
TEST_F(DefaultDomeStructure, OverflowingLoadFailsNamingItsOption) {
    StructureOptions o;
    o.qp = "1e308";
    EXPECT_THROW(parse_structure_options(o), std::invalid_argument);
    StructureSettings settings = parse_structure_options({});
    settings.qp = 1e308;
    try {
        check(*dome_, settings);
        FAIL() << "an overflowing wind was checked";
    } catch (const std::invalid_argument& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("--qp: slučaj W0 daje silu koja nije konačan broj (qp = 1e+308 kN/m²", 0), 0u) << what;
    }
}

// A hemisphere-like dome (a = b = 4, cut at its widest ring, radius R = 4,
// the crown over the centre): the wind lifts it by
// −qp·∫ c_pe dA over the base disc = qp·R²·(−π·c_B − (c_A + c_C − 2·c_B)·2/3)
// = 1.63660·qp·R² = 13.093 kN at qp 0.5, the same from every direction, and
// pushes it along the wind. (The closed body of z_cut 0 has no net lift: its
// lower half, facing down, cancels the upper half's.)
TEST(StructureLoads, WindLiftsAHemisphereLikeDomeAsTheClosedForm) {
    testing::TempDir dir;
    FormSnapshot form = default_form();
    form.texts[N_FIELD] = "24";
    form.texts[SEGS_FIELD] = "24";
    form.texts[H_FIELD] = "8";
    form.texts[CX_FIELD] = "0";
    form.texts[ZCUT_FIELD] = "4";
    const Dome d = make_dome(form, dir.path());
    ASSERT_TRUE(d.ok);
    const std::vector<LoadCase> cases =
        structure_cases(d.pack, d.result.surface.merged.verts, d.result.surface.triangles, settings("pinned"));
    const double pi = 3.14159265358979323846;
    const double lift = 0.5 * 16.0 * (1.2 * pi - 3.2 * 2.0 / 3.0);
    for (const LoadCase& c : cases) {
        if (c.kind != CaseKind::wind) continue;
        Point3 t{};
        for (const Point3& f : c.forces) t = t + f;
        EXPECT_NEAR(t.z, lift, 0.01 * lift) << c.name;
        const double angle = c.direction * pi / 180.0;
        EXPECT_GT(t.x * std::cos(angle) + t.y * std::sin(angle), 0.0) << c.name;
    }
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
            EXPECT_NEAR(result.structure->hinged.factor, 0.334, 0.0005);
            EXPECT_EQ(result.written_files.back(), (dir.path() / "sarvel_dunak_ellipse_statika.inp").string());
        }
    }
}

}  // namespace
}  // namespace sarvel
