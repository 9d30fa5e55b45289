#include <gtest/gtest.h>
#include <filesystem>

#include "dome/wireframe.h"
#include "run/dome_lattice.h"
#include "run/lattice_defects.h"
#include "run/result_in_memory.h"
#include "surface/obj2stl.h"
#include "run/run_support.h"

namespace sarvel {
namespace {

TEST(ProcessingRun, DefaultsLogEveryStageInOrderAndWriteEveryFile) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    EXPECT_EQ(run(default_form()), (std::vector<std::string>{
                                       "🔄 Generisanje spiralne kupole...",
                                       "✅ Sačuvan: sarvel_dunak_ellipse.obj",
                                       "✅ obj2ply Sačuvan: ply",
                                       "✅ obj2stl Sačuvan: stl",
                                       "✅ statL Sačuvan: _labeled.dxf i csv",
                                       "✅ obj2dxf Sačuvan: dxf",
                                       "✅ Gotovo!",
                                   }));
    for (const char* name : {"sarvel_dunak_ellipse.obj", "sarvel_dunak_ellipse.ply", "sarvel_dunak_ellipse.stl",
                             "sarvel_dunak_ellipse.csv", "sarvel_dunak_ellipse_romb.ply",
                             "sarvel_dunak_ellipse_labeled.dxf", "sarvel_dunak_ellipse.dxf",
                             "sarvel_dunak_ellipse_labeled.stl"}) {
        EXPECT_GT(std::filesystem::file_size(name), 0u) << name;
    }
    EXPECT_EQ(testing::entries_in(dir.path()), 8u);
}

TEST(ProcessingRun, HandsBackWhatItComputedAndItMatchesTheFiles) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    RunResult result;
    ASSERT_TRUE(run_processing(default_form(), [](const std::string&) {}, &result));
    EXPECT_EQ(result.params.filename, "sarvel_dunak_ellipse.obj");
    EXPECT_EQ(result.stl_file, "sarvel_dunak_ellipse.stl");
    const SurfaceResult& s = result.surface;
    EXPECT_EQ(s.wireframe.vertices.size(), 192u);
    EXPECT_EQ(s.wireframe.edges.size(), 360u);
    EXPECT_EQ(s.merged.verts.size(), 85u);
    EXPECT_EQ(s.merged.idx_map.size(), 192u);
    EXPECT_EQ(s.edges.size(), 336u);
    ASSERT_EQ(s.triangles.size(), 156u);
    // The in-memory triangles are the STL's facets, corner for corner.
    const std::vector<StlFacet> facets = read_stl("sarvel_dunak_ellipse.stl");
    ASSERT_EQ(facets.size(), 156u);
    ASSERT_EQ(result.analysis.triangles.size(), 156u);
    for (std::size_t i = 0; i < facets.size(); ++i) {
        EXPECT_EQ(result.analysis.triangles[i], facets[i].corners) << i;
        for (int k = 0; k < 3; ++k) {
            const Point3& v = s.merged.verts[s.triangles[i][k]];
            EXPECT_EQ(facets[i].corners[k], (Point3f{static_cast<float>(v.x), static_cast<float>(v.y),
                                                     static_cast<float>(v.z)}))
                << i << " " << k;
        }
    }
    EXPECT_EQ(result.analysis.grouping.labels.size(), 156u);
    EXPECT_EQ(result.analysis.grouping.groups.size(), 40u);

    // Every file in the folder is listed once, by its absolute path, in the order written.
    std::vector<std::string> expected;
    for (const char* name : {"sarvel_dunak_ellipse.obj", "sarvel_dunak_ellipse.ply", "sarvel_dunak_ellipse.stl",
                             "sarvel_dunak_ellipse.csv", "sarvel_dunak_ellipse_labeled.stl",
                             "sarvel_dunak_ellipse_romb.ply", "sarvel_dunak_ellipse_labeled.dxf",
                             "sarvel_dunak_ellipse.dxf"}) {
        expected.push_back((dir.path() / name).string());
    }
    EXPECT_EQ(result.written_files, expected);
    EXPECT_EQ(testing::entries_in(dir.path()), expected.size());
}

TEST(ProcessingRun, FabricationPackAddsItsFilesBeforeDoneAndLeavesTheEightAsTheyAre) {
    testing::TempDir plain_dir, pack_dir;
    std::vector<std::string> plain, pack;
    {
        testing::ScopedCwd cwd(plain_dir.path());
        plain = run(default_form());
    }
    {
        testing::ScopedCwd cwd(pack_dir.path());
        FormSnapshot form = default_form();
        form.extras.fabrication = true;
        pack = run(form);
    }
    ASSERT_EQ(pack.size(), plain.size() + 10);
    // The same lines up to the line drawing, then one line per file written,
    // the summary, and the last line.
    EXPECT_TRUE(std::equal(plain.begin(), plain.end() - 1, pack.begin()));
    const std::size_t first = plain.size() - 1;
    EXPECT_EQ(pack[first], "✅ Sačuvan: sarvel_dunak_ellipse_struts.csv");
    EXPECT_EQ(pack[first + 1], "✅ Sačuvan: sarvel_dunak_ellipse_nodes.csv");
    EXPECT_EQ(pack[first + 2], "✅ Sačuvan: sarvel_dunak_ellipse_panels.dxf");
    EXPECT_EQ(pack[first + 3], "✅ Sačuvan: sarvel_dunak_ellipse_fabrication.json");
    EXPECT_EQ(pack[first + 4], "📏 Štapovi: 240 u 12 vrsta, ukupno 307.38 m, od 0.536 do 2.071 m");
    EXPECT_EQ(pack[first + 5].rfind("🔩 Čvorovi: 85 u ", 0), 0u) << pack[first + 5];
    EXPECT_EQ(pack[first + 6].rfind("🔺 Paneli: 156 u 40 tipova, površina 78.57 m²", 0), 0u) << pack[first + 6];
    EXPECT_EQ(pack[first + 7], "🏠 Visina 3.0 m, otisak 8.0 × 8.0 m");
    EXPECT_EQ(pack[first + 8], "✅ Sačuvan: sarvel_dunak_ellipse_delovi.csv");
    EXPECT_EQ(pack[first + 9], "✅ Sačuvan: sarvel_dunak_ellipse_limovi.dxf");
    EXPECT_EQ(pack.back(), "✅ Gotovo!");

    EXPECT_EQ(testing::entries_in(plain_dir.path()), 8u);
    EXPECT_EQ(testing::entries_in(pack_dir.path()), 14u);
    for (const auto& entry : std::filesystem::directory_iterator(plain_dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(testing::slurp(entry.path().string()), testing::slurp(pack_dir.file(name))) << name;
    }
}

// A run whose file would replace a file another design's run wrote under
// another of its names refuses with one line and writes nothing: dome_panels
// draws its lines into dome_panels.dxf, which is dome's panel drawing, and
// dome's panel drawing would replace dome_panels's line drawing.
TEST(ProcessingRun, ARunNeverReplacesAnotherDesignsFile) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    FormSnapshot dome = default_form();
    dome.texts[FILE_FIELD] = "dome";
    dome.texts[N_FIELD] = dome.texts[SEGS_FIELD] = "6";
    dome.extras.fabrication = true;
    ASSERT_EQ(run(dome).back(), "✅ Gotovo!");
    const std::string panels = testing::slurp("dome_panels.dxf");
    const auto before = testing::names_in(dir.path());

    FormSnapshot other = dome;
    other.texts[FILE_FIELD] = "dome_panels";
    other.extras.fabrication = false;
    const auto lines = run(other);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "❌ Greška: fajl 'dome_panels.dxf' pripada i dizajnu 'dome.obj'; ovaj proračun bi ga zamenio, "
                        "izaberi drugi naziv izlaznog fajla");
    EXPECT_EQ(testing::slurp("dome_panels.dxf"), panels);
    EXPECT_EQ(testing::names_in(dir.path()), before);

    // The other way: dome_struts is there first, and dome's pack would
    // replace its type report, dome_struts.csv.
    testing::TempDir second;
    testing::ScopedCwd cwd2(second.path());
    FormSnapshot struts = dome;
    struts.texts[FILE_FIELD] = "dome_struts";
    struts.extras.fabrication = false;
    ASSERT_EQ(run(struts).back(), "✅ Gotovo!");
    const std::string report = testing::slurp("dome_struts.csv");
    const auto refused = run(dome);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], "❌ Greška: fajl 'dome_struts.csv' pripada i dizajnu 'dome_struts.obj'; ovaj proračun bi ga "
                          "zamenio, izaberi drugi naziv izlaznog fajla");
    EXPECT_EQ(testing::slurp("dome_struts.csv"), report);
    // Without the pack, dome writes nothing of dome_struts's and runs.
    dome.extras.fabrication = false;
    EXPECT_EQ(run(dome).back(), "✅ Gotovo!");
    EXPECT_EQ(testing::slurp("dome_struts.csv"), report);
}

TEST(ProcessingRun, StageFailuresEndTheRunAfterTheProgressLine) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    const struct {
        std::size_t field;
        const char* text;
    } cases[] = {
        {0, "missing_dir/dome.obj"},  // directory does not exist
        {2, "0"},                     // division by zero in the spirals
        {8, "0"},                     // a tolerance of 0 pairs nothing
    };
    for (const auto& c : cases) {
        FormSnapshot form = default_form();
        form.texts[c.field] = c.text;
        const auto lines = run(form);
        ASSERT_EQ(lines.size(), 2u) << c.text;
        EXPECT_EQ(lines[0], "🔄 Generisanje spiralne kupole...");
        EXPECT_EQ(lines[1].rfind("❌ Greška: ", 0), 0u) << lines[1];
    }
    EXPECT_EQ(testing::entries_in(dir.path()), 0u);
}

// A lattice whose struts make no triangle says so before its first file and
// still fails where the triangles are first needed; one with triangles says
// nothing. The rule agrees with the surface the run computes, at both cuts.
TEST(ProcessingRun, ALatticeWithoutTrianglesIsWarnedOfBeforeTheFirstFile) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    FormSnapshot form = default_form();
    form.texts[N_FIELD] = "7";
    form.texts[SEGS_FIELD] = "9";
    const auto lines = run(form);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "🔄 Generisanje spiralne kupole...");
    EXPECT_EQ(lines[1],
              "⚠️ Upozorenje: n = 7 i segs = 9 nemaju zajednički delilac, pa se dve porodice spirala iznad ravni "
              "preseka seku u samo 14 tačaka i štapovi ne čine nijedan trougao; od ovog dizajna nema kupole.");
    EXPECT_EQ(lines[2], "✅ Sačuvan: sarvel_dunak_ellipse.obj");
    EXPECT_EQ(lines.back(), "❌ Greška: nema nijednog trougla, pa nema ni tipova za DXF sa oznakama");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("⚠️") == 0; }), 1);
    EXPECT_EQ(run(default_form())[1], "✅ Sačuvan: sarvel_dunak_ellipse.obj");

    for (int n = 3; n <= 14; ++n) {
        for (int segs = 3; segs <= 14; ++segs) {
            for (const char* zcut : {"0", "2.0"}) {
                form = default_form();
                form.texts[N_FIELD] = std::to_string(n);
                form.texts[SEGS_FIELD] = std::to_string(segs);
                form.texts[ZCUT_FIELD] = zcut;
                const RunParameters p = parse_form(form);
                const DomeLattice lattice = dome_lattice(p, nullptr);
                if (lattice.index_map.keys.empty()) continue;
                const ObjWireframe wireframe = wireframe_cut(lattice.right, lattice.left, lattice.index_map, p.z_cut);
                if (wireframe.vertices.empty()) continue;
                const SurfaceResult surface = compute_surface(wireframe, "mem", [](std::string_view) {}, nullptr);
                EXPECT_EQ(lattice_makes_no_triangles(n, segs), surface.triangles.empty())
                    << "n = " << n << ", segs = " << segs << ", z_cut = " << zcut;
            }
        }
    }
}

// Struts in no panel and connectors with two struts are named by the
// fabrication and the structural stage, once each; a whole dome names none.
TEST(ProcessingRun, StagesThatMakePartsWarnOfALatticeThatIsNotAWholeDome) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    const auto warnings = [](const std::vector<std::string>& lines) {
        std::vector<std::string> found;
        for (const std::string& l : lines) {
            if (l.rfind("⚠️ Upozorenje: rešetka", 0) == 0) found.push_back(l);
        }
        return found;
    };
    FormSnapshot form = default_form();
    form.extras.fabrication = true;
    form.extras.structure = true;
    EXPECT_TRUE(warnings(run(form)).empty());
    EXPECT_EQ(lattice_defects(compute_result_in_memory(form).surface).loose_struts, 0u);

    form.texts[N_FIELD] = "8";
    form.texts[SEGS_FIELD] = "4";
    const LatticeDefects defects = lattice_defects(compute_result_in_memory(form).surface);
    EXPECT_EQ(defects.loose_struts, 16u);
    EXPECT_EQ(defects.two_strut_connectors, 1u);
    const std::string line =
        "⚠️ Upozorenje: rešetka nije cela kupola: štapova koji nisu ni u jednom panelu 16, čvorova sa samo dva štapa 1.";
    EXPECT_EQ(warnings(run(form)), (std::vector<std::string>{line, line}));
    form.extras.structure = false;
    EXPECT_EQ(warnings(run(form)), std::vector<std::string>{line});
    form.extras.fabrication = false;
    EXPECT_TRUE(warnings(run(form)).empty());  // no stage that makes parts
}

TEST(ProcessingRun, ReportsEachStageStartAndEnd) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    std::vector<std::string> events;
    RunControl control;
    control.progress = [&](const StageProgress& s) {
        events.push_back(std::to_string(s.stage) + "/" + std::to_string(s.count) + (s.finished ? " kraj" : " start"));
    };
    std::vector<std::string> lines;
    ASSERT_TRUE(run_processing(default_form(), [&](const std::string& l) { lines.push_back(l); }, nullptr, control));
    EXPECT_EQ(events, (std::vector<std::string>{"0/5 start", "0/5 kraj", "1/5 start", "1/5 kraj", "2/5 start",
                                                "2/5 kraj", "3/5 start", "3/5 kraj", "4/5 start", "4/5 kraj"}));
    EXPECT_EQ(lines.size(), 7u);
}

TEST(ProcessingRun, StopEndsTheRunAtTheNextSafePointWithOneLine) {
    // A stop asked for when a stage starts is seen inside that stage: the
    // stage's file keeps its earlier bytes, earlier stages' files stay written,
    // and no temporary file is left.
    const struct {
        int stage;
        std::vector<std::string> written;  // files present afterwards, besides the earlier ones
    } cases[] = {
        {0, {}},
        {1, {"sarvel_dunak_ellipse.obj"}},
        {2, {"sarvel_dunak_ellipse.obj", "sarvel_dunak_ellipse.ply"}},
        {3, {"sarvel_dunak_ellipse.obj", "sarvel_dunak_ellipse.ply", "sarvel_dunak_ellipse.stl"}},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::ScopedCwd cwd(dir.path());
        const std::vector<std::string> earlier{"sarvel_dunak_ellipse.ply", "sarvel_dunak_ellipse.stl",
                                               "sarvel_dunak_ellipse.csv", "sarvel_dunak_ellipse.dxf"};
        for (const auto& name : earlier) testing::spit(name, "staro");
        StopFlag stop{false};
        RunControl control;
        control.stop = &stop;
        control.progress = [&](const StageProgress& s) {
            if (s.stage == c.stage && !s.finished) stop = true;
        };
        std::vector<std::string> lines;
        EXPECT_FALSE(
            run_processing(default_form(), [&](const std::string& l) { lines.push_back(l); }, nullptr, control));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.stage) + 2) << c.stage;
        EXPECT_EQ(lines.back(), RUN_STOPPED_LINE);
        const std::vector<std::string> names = testing::names_in(dir.path());
        std::vector<std::string> expected = earlier;
        for (const auto& w : c.written) {
            if (std::find(expected.begin(), expected.end(), w) == expected.end()) expected.push_back(w);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << c.stage;
        for (const auto& name : earlier) {
            const bool rewritten = std::find(c.written.begin(), c.written.end(), name) != c.written.end();
            EXPECT_EQ(testing::slurp(name) == "staro", !rewritten) << c.stage << " " << name;
        }
    }
}

TEST(ProcessingRun, TooLittleFreeSpaceFailsBeforeWriting) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    std::string asked;
    RunControl control;
    control.free_space = [&](const std::string& path) {
        asked = path;
        return std::int64_t{1000};
    };
    std::vector<std::string> lines;
    EXPECT_FALSE(run_processing(default_form(), [&](const std::string& l) { lines.push_back(l); }, nullptr, control));
    EXPECT_EQ(asked, "sarvel_dunak_ellipse.obj");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "❌ Greška: nema dovoljno mesta na disku za 'sarvel_dunak_ellipse.obj' i ostale fajlove: "
                        "potrebno je oko 2.2 MB, a slobodno je 1.0 kB");
    EXPECT_EQ(testing::entries_in(dir.path()), 0u);
}

}  // namespace sarvel

namespace sarvel {

TEST(ProcessingRun, AFailingLaterStageKeepsTheFilesOfEarlierStages) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    std::filesystem::create_directory("dome.ply");  // the tube PLY cannot be written
    FormSnapshot form = default_form();
    form.texts[0] = "dome";
    const auto lines = run(form);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "🔄 Generisanje spiralne kupole...");
    EXPECT_EQ(lines[1], "✅ Sačuvan: dome.obj");
    EXPECT_EQ(lines[2].rfind("❌ Greška: ", 0), 0u);
    EXPECT_NE(lines[2].find("dome.ply"), std::string::npos) << lines[2];
    EXPECT_FALSE(testing::slurp("dome.obj").empty());
    EXPECT_FALSE(std::filesystem::exists("dome.stl"));
}

}  // namespace sarvel

namespace sarvel {

// The text outputs of a run are formatted in blocks straight into their files;
// each must have the bytes of the plain path that builds the whole text (or
// the whole drawing) in memory from the same data.
TEST(ProcessingRun, StreamedFilesHaveTheBytesOfTheWholeTextWriters) {
    for (const char* size : {"12", "23"}) {
        testing::TempDir dir;
        testing::ScopedCwd cwd(dir.path());
        FormSnapshot form = default_form();
        form.texts[0] = "k";
        form.texts[1] = size;
        form.texts[2] = size;
        form.texts[9] = "0";
        RunResult result;
        ASSERT_TRUE(run_processing(form, [](const std::string&) {}, &result)) << size;
        const RunParameters& p = result.params;

        const SpiralFamily right = generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, 1, p.center_offset);
        const SpiralFamily left = generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, -1, p.center_offset);
        const ObjWireframe wire = wireframe_cut(right, left, find_intersections(right, left, p.tol).second, p.z_cut);
        EXPECT_EQ(testing::slurp("k.obj"), wireframe_obj_text(wire)) << size;

        const TubeMesh mesh = build_tube_mesh(ucitaj_obj_vertices_i_ivice("k.obj"));
        EXPECT_EQ(testing::slurp("k.ply"), tube_ply_text(mesh.vertices, mesh.triangles, color_for_index(p.color_index)))
            << size;

        const TriangleGrouping& g = result.analysis.grouping;
        EXPECT_EQ(testing::slurp("k.csv"), type_report_text(g.group_stats, g.groups)) << size;
        EXPECT_EQ(testing::slurp("k_labeled.dxf"), encode_drawing(labeled_drawing(result.analysis.triangles, g.labels)))
            << size;

        DxfDrawing lines = new_drawing();
        for (const auto& [a, b] : wire.edges) {
            add_line(modelspace(lines), wire.vertices[static_cast<std::size_t>(a)],
                     wire.vertices[static_cast<std::size_t>(b)]);
        }
        EXPECT_EQ(testing::slurp("k.dxf"), encode_drawing(lines)) << size;
    }
}

}  // namespace sarvel

namespace sarvel {

// The stage before the line drawing fails on its last file, after the line
// drawing (worked out before the surface) is done: the line DXF already in the
// folder keeps its bytes, the analysis files written before the failure are in
// place as when the stages run in turn, and the log ends in the failure line.
TEST(ProcessingRun, AFailureBeforeTheLineDrawingLeavesItsFileUntouched) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    testing::spit("dome.dxf", "earlier bytes");
    std::filesystem::create_directory("dome_labeled.dxf");  // the labelled drawing cannot be written
    FormSnapshot form = default_form();
    form.texts[0] = "dome";
    const auto lines = run(form);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "✅ obj2stl Sačuvan: stl");
    EXPECT_EQ(lines.back().rfind("❌ Greška: ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find("dome_labeled.dxf"), std::string::npos) << lines.back();
    EXPECT_EQ(testing::slurp("dome.dxf"), "earlier bytes");
    for (const char* written : {"dome.ply", "dome.stl", "dome.csv", "dome_labeled.stl", "dome_romb.ply"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(written)) << written;
    }
    EXPECT_EQ(testing::entries_in(dir.path()), 8u);  // no temporary file is left
}

}  // namespace sarvel

namespace sarvel {

// Every file's bytes, by name, in a folder.
std::map<std::string, std::string> folder_bytes(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        files[e.path().filename().string()] = testing::slurp(e.path().string());
    }
    return files;
}

// The run works on the tube model beside the other stages; what it writes and
// prints must be what the stage drivers give when called one after another:
// the same files byte for byte, and the same console and log lines (here on
// one stream, so their interleaving shows) in the same order.
TEST(ProcessingRun, SideBySideStagesGiveTheFilesAndLinesOfStagesRunInTurn) {
    const auto log_line = [](const std::string& l) { console_line("LOG " + l); };
    for (const char* size : {"12", "23"}) {
        for (const char* z_cut : {"2.0", "0"}) {
            FormSnapshot form = default_form();
            form.texts[0] = "k";
            form.texts[1] = size;
            form.texts[2] = size;
            form.texts[9] = z_cut;
            const RunParameters p = parse_form(form);

            testing::TempDir run_dir;
            std::string run_lines;
            {
                testing::ScopedCwd cwd(run_dir.path());
                ::testing::internal::CaptureStdout();
                EXPECT_TRUE(run_processing(form, log_line));
                run_lines = ::testing::internal::GetCapturedStdout();
            }

            testing::TempDir turn_dir;
            std::string turn_lines;
            {
                testing::ScopedCwd cwd(turn_dir.path());
                ::testing::internal::CaptureStdout();
                log_line("🔄 Generisanje spiralne kupole...");
                const SpiralFamily right = generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, 1, p.center_offset);
                const SpiralFamily left = generate_spiral_ellipse(p.n, p.segs, p.a, p.b, p.h, -1, p.center_offset);
                generate_wireframe_from_intersections_cut(p.filename, right, left,
                                                          find_intersections(right, left, p.tol).second, p.z_cut);
                log_line("✅ Sačuvan: k.obj");
                obj2ply_main_function(p.filename, p.color_index);
                log_line("✅ obj2ply Sačuvan: ply");
                obj2stl_main_function(p.filename, "k.stl");
                log_line("✅ obj2stl Sačuvan: stl");
                statL_main_function("k.stl");
                log_line("✅ statL Sačuvan: _labeled.dxf i csv");
                obj2dxf_main_function(p.filename);
                log_line("✅ obj2dxf Sačuvan: dxf");
                log_line("✅ Gotovo!");
                turn_lines = ::testing::internal::GetCapturedStdout();
            }
            EXPECT_EQ(run_lines, turn_lines) << size << " " << z_cut;
            const auto run_files = folder_bytes(run_dir.path());
            EXPECT_EQ(run_files.size(), 8u);
            EXPECT_TRUE(run_files == folder_bytes(turn_dir.path())) << size << " " << z_cut;
        }
    }
}

}  // namespace
}  // namespace sarvel

namespace sarvel {
namespace {

// The lines of a run that start with prefix.
std::vector<std::string> lines_from(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& l : lines) {
        if (l.rfind(prefix, 0) == 0) found.push_back(l);
    }
    return found;
}

// The structural check takes its joints and strut from the connector system:
// fin plates semi-rigid with their dowel group's K and a dowel check, printed
// hubs pinned with their own strut, typed rigid joints with a warning.
TEST(ProcessingRun, TheConnectorSystemSetsTheChecksJointsSectionAndDowelCheck) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    FormSnapshot form = default_form();
    form.extras.structure = true;
    std::vector<std::string> log = run(form);
    ASSERT_EQ(log.back(), "✅ Gotovo!");
    EXPECT_EQ(lines_from(log, "🔗 "),
              std::vector<std::string>{"🔗 Sistem čvorova: limovi, polukruti spojevi, K = 32.334 kNm/rad (iz sistema)"});
    // Two Ø12 dowels per end do not carry the default dome's largest strut force.
    EXPECT_EQ(lines_from(log, "⚠️ Upozorenje: trnovi ne nose silu u štapu").size(), 1u);
    const std::string csv = testing::slurp(dir.file("sarvel_dunak_ellipse_statika.csv"));
    const std::string header = csv.substr(0, csv.find('\n'));
    const std::string columns = ",Sistem čvorova,K (kNm/rad),Iskorišćenost spoja";
    ASSERT_GT(header.size(), columns.size());
    EXPECT_EQ(header.substr(header.size() - columns.size()), columns) << header;
    const std::string json = testing::slurp(dir.file("sarvel_dunak_ellipse_statika.json"));
    EXPECT_NE(json.find("\"sistem_cvorova\": \"limovi\""), std::string::npos);
    EXPECT_NE(json.find("\"nosivost_kraja_kN\": 11.40854750764"), std::string::npos) << json.substr(0, 400);

    form.extras.structure_options.joints = "rigid";
    log = run(form);
    EXPECT_EQ(lines_from(log, "⚠️ Upozorenje: kruti čvorovi su pretpostavka").size(), 1u);

    form.extras.structure_options.joints = "sistem";
    form.extras.hubs = "stampani";
    log = run(form);
    EXPECT_EQ(lines_from(log, "🔗 "), std::vector<std::string>{"🔗 Sistem čvorova: stampani, zglobni spojevi (iz sistema)"});
    EXPECT_NE(testing::slurp(dir.file("sarvel_dunak_ellipse_statika.json")).find("\"opis\": \"round:20.0\""),
              std::string::npos);

    // Fin plates take rectangular timber only: a tube fails naming the section before anything is written.
    testing::TempDir other;
    testing::ScopedCwd in_other(other.path());
    form.extras.hubs = "limovi";
    form.extras.structure_options.section = "tube:60:3";
    log = run(form);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("❌ Greška: --section: sistem čvorova limovi uzima drvene štapove", 0), 0u) << log[0];
    EXPECT_FALSE(std::filesystem::exists(other.file("sarvel_dunak_ellipse.obj")));
}

}  // namespace
}  // namespace sarvel
