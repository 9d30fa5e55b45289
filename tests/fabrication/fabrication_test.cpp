/*
 * Tests the fabrication pack end to end against files that a real processing run writes. The
 * fixture does one run of the defaults in a temporary directory and keeps the computed result, the
 * log and the directory in static members. The fixture tests only read that state, so they can run
 * in any order. They cut the written CSV files into titled tables and compare them with one
 * another, with the JSON summary, with the drawings and with a pack rebuilt from the surface in
 * memory. The last test makes its own run and calls the fabrication stage directly to check its
 * failures and its log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "run/processing_run.h"
#include "common/file_io.h"
#include "fabrication/fabrication.h"
#include "fabrication/pack.h"
#include "fabrication/pack_tables.h"
#include "fabrication/parts.h"
#include "fabrication/struts.h"
#include "support/dxf_check.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

using Row = std::vector<std::string>;

// The rows of one titled table of a CSV file: those after the title line and
// the column names, up to the next empty line.
std::vector<Row> table(const std::string& text, const std::string& title) {
    std::vector<Row> rows;
    std::istringstream in(text);
    std::string line;
    // The title must equal the whole line, so "Štapovi" does not stop at "Vrste štapova". If the
    // title is absent, this loop uses up the text, the reads below fail as well, and the caller
    // gets an empty table.
    while (std::getline(in, line) && line != title) {
    }
    std::getline(in, line);  // column names
    while (std::getline(in, line) && !line.empty()) rows.push_back(testing::csv_fields(line));
    return rows;
}

// The type report's rows after its two header lines.
std::vector<Row> type_rows(const std::string& text) {
    std::vector<Row> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    // Both header lines are dropped unread. Unlike table(), the loop below does not stop at an
    // empty line but takes everything to the end of the text.
    std::getline(in, line);
    while (std::getline(in, line)) rows.push_back(testing::csv_fields(line));
    return rows;
}

// One run of the form's defaults with the fabrication pack, shared by the tests.
class DefaultDome : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir;
        // The run writes its files under relative names, so the working directory has to be the
        // temporary one before it starts.
        testing::ScopedCwd cwd(dir_->path());
        FormSnapshot form = default_form();
        form.extras.fabrication = true;
        // Both objects must exist before the run: it fills the result, and the log callback
        // appends through the static pointer, which is why the lambda needs no capture.
        result_ = new RunResult;
        log_ = new std::vector<std::string>;
        ok_ = run_processing(form, [](const std::string& l) { log_->push_back(l); }, result_);
    }
    static void TearDownTestSuite() {
        delete result_;
        delete log_;
        delete dir_;
    }
    // A fatal failure here keeps the test body from running, so no test reads files of a failed
    // run. The last log line is shown as the reason.
    void SetUp() override { ASSERT_TRUE(ok_) << log_->back(); }

    // Takes the part of the name after the common stem: "_struts.csv" reads the strut table, and
    // ".csv" alone reads the type report.
    static std::string file(const std::string& name) { return testing::slurp(dir_->file("sarvel_dunak_ellipse" + name)); }

    static inline testing::TempDir* dir_ = nullptr;
    static inline RunResult* result_ = nullptr;
    static inline std::vector<std::string>* log_ = nullptr;
    static inline bool ok_ = false;
};

TEST_F(DefaultDome, EveryDistinctEdgeIsOneStrutAndEveryConnectorCountsItsStruts) {
    const SurfaceResult& s = result_->surface;
    const std::vector<Row> struts = table(file("_struts.csv"), "Štapovi");
    const std::vector<Row> nodes = table(file("_nodes.csv"), "Čvorovi");
    // 336 cleaned edges name 240 distinct pairs: V - E + F = 85 - 240 + 156 = 1.
    ASSERT_EQ(struts.size(), 240u);
    // The sizes are unsigned: 85 - 240 wraps around, and adding 156 wraps it back to exactly 1, so
    // the comparison holds without a signed cast.
    EXPECT_EQ(s.merged.verts.size() - struts.size() + s.triangles.size(), 1u);

    // Vertices that end at least one cleaned edge, in ascending order. Only these become
    // connectors, so the node table is measured against this set and not against all merged
    // vertices.
    std::set<std::size_t> with_strut;
    for (const MergedEdge& e : s.edges) with_strut.insert({e[0], e[1]});
    ASSERT_EQ(nodes.size(), with_strut.size());

    // Connector numbers name merged vertices in order; every strut joins the
    // ends of a cleaned edge, and every cleaned edge is exactly one strut.
    const std::vector<std::size_t> vertex_of(with_strut.begin(), with_strut.end());
    std::set<std::pair<std::size_t, std::size_t>> pairs;
    std::map<std::size_t, std::size_t> listed;  // connector -> struts naming it
    for (std::size_t i = 0; i < struts.size(); ++i) {
        EXPECT_EQ(struts[i][0], std::to_string(i + 1));
        // Connector numbers in the table start at 1, hence the c - 1 when they index vertex_of. As
        // vertex_of ascends, c1 < c2 also means that each stored pair has its smaller vertex
        // first.
        const std::size_t c1 = std::stoul(struts[i][2]), c2 = std::stoul(struts[i][3]);
        EXPECT_LT(c1, c2);
        EXPECT_TRUE(pairs.insert({vertex_of[c1 - 1], vertex_of[c2 - 1]}).second) << "strut " << i + 1 << " twice";
        ++listed[c1];
        ++listed[c2];
    }
    for (const MergedEdge& e : s.edges) {
        // Cleaned edges may repeat a pair or name it in reverse. Putting the smaller vertex first
        // brings every such copy to the one strut stored for it.
        EXPECT_EQ(pairs.count({std::min(e[0], e[1]), std::max(e[0], e[1])}), 1u);
    }
    for (std::size_t c = 0; c < nodes.size(); ++c) {
        const Row& row = nodes[c];
        // Column 8 holds the valence and the strut numbers follow from column 9, so a row with
        // valence 5 has 14 fields.
        const std::size_t valence = std::stoul(row[8]);
        EXPECT_EQ(valence, listed[c + 1]) << "connector " << c + 1;
        ASSERT_EQ(row.size(), 9 + valence);
        // The struts listed around it are exactly those that name it.
        for (std::size_t k = 9; k < row.size(); ++k) {
            const Row& strut = struts[std::stoul(row[k]) - 1];
            EXPECT_TRUE(strut[2] == row[0] || strut[3] == row[0]) << "connector " << row[0] << " strut " << row[k];
        }
    }
    // The kinds tables add up.
    std::size_t strut_count = 0, node_count = 0;
    for (const Row& kind : table(file("_struts.csv"), "Vrste štapova")) strut_count += std::stoul(kind[4]);
    for (const Row& kind : table(file("_nodes.csv"), "Vrste čvorova")) node_count += std::stoul(kind[2]);
    EXPECT_EQ(strut_count, 240u);
    EXPECT_EQ(node_count, nodes.size());
}

TEST_F(DefaultDome, PanelDrawingHasEveryPanelPartAtTrueSizeInMillimetres) {
    const testing::DxfCheck c = testing::run_dxf_check(dir_->file("sarvel_dunak_ellipse_panels.dxf"));
    // Reading the drawing back depends on an outside Python module, so a machine without it skips
    // the test instead of failing it.
    if (c.ezdxf_missing) GTEST_SKIP() << "/usr/bin/python3 cannot import ezdxf";
    ASSERT_TRUE(c.read_error.empty()) << c.read_error;
    EXPECT_EQ(c.audit_errors, 0);
    EXPECT_EQ(c.audit_fixes, 0);
    for (const std::string& m : c.audit_messages) ADD_FAILURE() << "audit: " << m;
    // In DXF, $INSUNITS 4 means millimetres. The surface is in metres, which is where the factor
    // 1000 below comes from.
    EXPECT_EQ(c.header.at("$INSUNITS"), "4");

    // The parts of what the run computed, with the stage's defaults.
    const SurfaceResult& s = result_->surface;
    const FabricationPack pack = build_fabrication_pack(s.merged.verts, s.edges, s.triangles, 0.001, 0.5);
    const WorkshopParts parts = workshop_parts(s.merged.verts, s.triangles, pack, {});
    ASSERT_EQ(parts.panels.size(), 36u);  // 40 types of the report, of which four pairs have equal sides
    // Each part gives six entities in a fixed order: cut outline, axis outline, name label, then
    // one label per side. Part i therefore starts at entity 6 * i, and the indexing below relies
    // on that.
    ASSERT_EQ(c.entities.size(), 6 * parts.panels.size());

    std::vector<std::array<double, 4>> boxes;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < parts.panels.size(); ++i) {
        const PanelPart& part = parts.panels[i];
        const auto* e = &c.entities[6 * i];
        ASSERT_EQ(e[0].layer, "REZ");
        ASSERT_EQ(e[1].layer, "OSE");
        for (std::size_t l = 0; l < 2; ++l) {
            ASSERT_EQ(e[l].type, "LWPOLYLINE");
            ASSERT_EQ(e[l].points.size(), 3u);
        }
        for (std::size_t k = 0; k < 3; ++k) {
            // Node-centre and cut outline alike: the parts' sides in millimetres.
            EXPECT_NEAR(norm(e[1].points[(k + 1) % 3] - e[1].points[k]), 1000.0 * part.sides[k], 1e-3) << part.name;
            EXPECT_NEAR(norm(e[0].points[(k + 1) % 3] - e[0].points[k]), 1000.0 * part.sides[k], 1e-3) << part.name;
        }
        EXPECT_EQ(e[2].text, part.name + " (" + std::to_string(part.triangles.size()) + " kom)");
        for (std::size_t k = 0; k < 3; ++k) {
            // A side label reads as strut part name, space, bevel angle. It is split at the first
            // space, and stod ignores whatever follows the number. The 0.05 limit leaves room for
            // an angle rounded to one decimal.
            const std::string bevel = e[3 + k].text.substr(e[3 + k].text.find(' ') + 1);
            EXPECT_EQ(e[3 + k].text.substr(0, e[3 + k].text.find(' ')), parts.struts.parts[part.strut_part[k]].name);
            EXPECT_NEAR(std::stod(bevel), part.bevel[k], 0.05) << e[3 + k].text;
        }
        counted += part.triangles.size();
        // The box starts inside out, so the first corner replaces all four limits.
        boxes.push_back({1e300, 1e300, -1e300, -1e300});
        for (const Point3& p : e[1].points) {
            boxes.back() = {std::min(boxes.back()[0], p.x), std::min(boxes.back()[1], p.y),
                            std::max(boxes.back()[2], p.x), std::max(boxes.back()[3], p.y)};
        }
    }
    // Each surface triangle belongs to one part, so the copies over all parts add up to the
    // triangle count.
    EXPECT_EQ(counted, 156u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const auto& a = boxes[i];
            const auto& b = boxes[j];
            // The comparisons are strict, so boxes that merely touch do not count as overlapping.
            EXPECT_FALSE(a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]) << i << " " << j;
        }
    }
}

TEST_F(DefaultDome, OlderDrawingsAreTheSameBytesWithTheFabricationPack) {
    testing::TempDir plain;
    {
        testing::ScopedCwd cwd(plain.path());
        // The fixture ran with the fabrication option on and this run has it off, so any byte that
        // differs below comes from the option leaking into the older drawings. Null is passed
        // because only the files matter here.
        ASSERT_TRUE(run_processing(default_form(), [](const std::string&) {}, nullptr));
    }
    for (const std::string name : {"_labeled.dxf", ".dxf"}) {
        EXPECT_EQ(testing::slurp(plain.file("sarvel_dunak_ellipse" + name)), file(name)) << name;
    }
}

TEST_F(DefaultDome, WorkshopTableCountsEveryPieceOnce) {
    const std::string text = file("_delovi.csv");
    std::size_t struts = 0, panels = 0;
    for (const Row& r : table(text, "Štapovi")) struts += std::stoul(r[2]);
    for (const Row& r : table(text, "Ploče")) panels += std::stoul(r[1]);
    EXPECT_EQ(struts, 240u);
    EXPECT_EQ(panels, 156u);
    // A hub row per slot, each with its kind's count; the kinds count every connector.
    std::map<std::string, std::pair<std::size_t, std::size_t>> hubs;  // valence, count
    std::map<std::string, std::size_t> slots_of;
    for (const Row& r : table(text, "Čvorovi")) {
        // A hub kind with valence 5 fills five rows that repeat its valence and count. Storing
        // them by name keeps the count once per kind, so the sum over hubs below counts connectors
        // and not slots.
        hubs[r[0]] = {std::stoul(r[1]), std::stoul(r[2])};
        // The slots of each hub must be numbered 1, 2, 3 and so on in row order. The counter left
        // at the end is the number of slots, which is then compared with the valence.
        EXPECT_EQ(std::stoul(r[3]), ++slots_of[r[0]]) << r[0];
    }
    std::size_t connectors = 0;
    for (const auto& [name, hub] : hubs) {
        EXPECT_EQ(slots_of[name], hub.first) << name;
        connectors += hub.second;
    }
    EXPECT_EQ(hubs.size(), 80u);
    // The trailing space ends the plate number, so "C80/10" would not satisfy the search. C80 is
    // the last of the 80 kinds.
    EXPECT_EQ(connectors, 85u);
    // The default hubs are fin plates: their drawing labels every kind's plates.
    EXPECT_NE(file("_limovi.dxf").find("C80/1 "), std::string::npos);
}

// Every strut part: its cut length and the setbacks at its two ends add up to
// its centre length, and each setback is the one its hub's slot lists.
TEST_F(DefaultDome, CutLengthsAndSetbacksAddUpAndAgreeWithTheHubSlots) {
    const std::string text = file("_delovi.csv");
    std::map<std::pair<std::string, std::string>, double> setback_of;  // (strut part, end) -> mm
    for (const Row& r : table(text, "Štapovi")) {
        const double centre = std::stod(r[3]), s1 = std::stod(r[4]), s2 = std::stod(r[5]), cut = std::stod(r[6]);
        // All four values are whole tenths, so the two sides differ by whole tenths too. The limit
        // of 0.15 accepts a rounding difference of 0.1 and rejects 0.2.
        EXPECT_NEAR((cut + s1) + s2, centre, 0.15) << r[0];  // each written to 0.1 mm
        EXPECT_GE(s1, 40.0) << r[0];                          // never inside the steel core
        setback_of[{r[0], "1"}] = s1;
        setback_of[{r[0], "2"}] = s2;
    }
    std::size_t slots = 0;
    for (const Row& r : table(text, "Čvorovi")) {
        ++slots;
        EXPECT_EQ(r[9], "limovi");
        // Columns 5 and 6 name the strut part and which of its ends sits in this slot. A slot that
        // names an unknown part or end makes at() throw, which fails the test.
        EXPECT_NEAR(std::stod(r[8]), setback_of.at({r[5], r[6]}), 1.0) << r[0] << " slot " << r[3];
        // With d = 12, a3 = max(84, 80) = 84 and a1 = 60, so the second position is 84 + 60 = 144.
        EXPECT_EQ(r[11], "84.0 144.0") << r[0];  // a3 = max(7d, 80) and a1 = 5d for Ø12 dowels
    }
    // Without this an empty hub table would pass, since the loop would check nothing.
    EXPECT_GT(slots, 0u);
}

TEST_F(DefaultDome, SummaryParsesAndAgreesWithTheTables) {
    const nlohmann::json j = nlohmann::json::parse(file("_fabrication.json"));
    const std::vector<Row> struts = table(file("_struts.csv"), "Štapovi");
    const std::vector<Row> nodes = table(file("_nodes.csv"), "Čvorovi");
    EXPECT_EQ(j.at("broj_stapova"), struts.size());
    EXPECT_EQ(j.at("broj_vrsta_stapova"), table(file("_struts.csv"), "Vrste štapova").size());
    EXPECT_EQ(j.at("broj_cvorova"), nodes.size());
    EXPECT_EQ(j.at("broj_vrsta_cvorova"), table(file("_nodes.csv"), "Vrste čvorova").size());
    EXPECT_EQ(j.at("broj_panela"), 156);
    // The summary counts the 40 types of the report, not the 36 parts that are drawn after types
    // with equal sides are joined.
    EXPECT_EQ(j.at("broj_tipova_panela"), 40);
    std::size_t by_valence = 0;
    for (const auto& [valence, count] : j.at("cvorovi_po_valenciji").items()) by_valence += count.get<std::size_t>();
    EXPECT_EQ(by_valence, nodes.size());

    // The same numbers to the last digit: the lengths as the cut list gives them.
    double total = 0.0, shortest = 1e300, longest = 0.0;
    for (const Row& s : struts) {
        const double length = std::stod(s[4]);
        total += length;
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
    }
    EXPECT_EQ(j.at("ukupna_duzina_stapova").get<double>(), total);
    EXPECT_EQ(j.at("najkraci_stap").get<double>(), shortest);
    EXPECT_EQ(j.at("najduzi_stap").get<double>(), longest);
    EXPECT_EQ(j.at("odnos_najduzi_najkraci").get<double>(), longest / shortest);
    // The defaults build a dome 5 high and cut it at z = 2.
    EXPECT_DOUBLE_EQ(j.at("visina_iznad_ravni_preseka").get<double>(), 3.0);
    double smallest_angle = 1e300, area = 0.0;
    for (const Row& t : type_rows(file(".csv"))) {
        smallest_angle = std::min(smallest_angle, std::stod(t[4]));
        area += std::stod(t[8]);
    }
    EXPECT_EQ(j.at("najmanji_ugao_trougla").get<double>(), smallest_angle);
    // Rounding to 1e-6 shifts a total by at most 5e-7, so 40 types shift the sum by at most 2e-5,
    // well within 1e-4.
    EXPECT_NEAR(j.at("povrsina").get<double>(), area, 1e-4);  // the report rounds each total to 1e-6
    EXPECT_EQ(j.at("tolerancija_duzine").get<double>(), 0.001);
    EXPECT_EQ(j.at("tolerancija_ugla").get<double>(), 0.5);
}

TEST_F(DefaultDome, ToleranceZeroGivesOneKindPerDistinctLengthAndAHugeOneASingleKind) {
    const SurfaceResult& s = result_->surface;
    // Zero joins only identical lengths, while 1e9 exceeds every strut length and must join them
    // all. For the values between, only the spread within a kind is checked, because the number of
    // kinds depends on the dome.
    for (const double tol : {0.0, 1e-9, 0.001, 0.1, 1e9}) {
        const FabricationPack pack = build_fabrication_pack(s.merged.verts, s.edges, s.triangles, tol, 0.5);
        std::set<double> distinct;
        for (const Strut& strut : pack.struts) distinct.insert(strut.length);
        for (const StrutKind& kind : pack.strut_kinds) EXPECT_LE(kind.longest - kind.shortest, tol) << kind.name;
        if (tol == 0.0) {
            EXPECT_EQ(pack.strut_kinds.size(), distinct.size());
        }
        if (tol == 1e9) {
            EXPECT_EQ(pack.strut_kinds.size(), 1u);
        }
    }
    // The tables the run wrote are those of the pack built from what it computed.
    const FabricationPack pack = build_fabrication_pack(s.merged.verts, s.edges, s.triangles, 0.001, 0.5);
    EXPECT_EQ(struts_csv_text(pack), file("_struts.csv"));
    EXPECT_EQ(nodes_csv_text(pack), file("_nodes.csv"));
}

TEST(FabricationStage, MismatchedAnalysisOrUnwritablePlaceFailsNamingIt) {
    testing::TempDir dir;
    testing::ScopedCwd cwd(dir.path());
    RunResult result;
    ASSERT_TRUE(run_processing(default_form(), [](const std::string&) {}, &result));
    std::vector<std::string> log;
    const auto sink = [&](const std::string& l) { log.push_back(l); };

    AnalysisResult short_analysis = result.analysis;
    // One label fewer than the analysis produced, so the labels no longer match the surface's
    // triangles.
    short_analysis.grouping.labels.pop_back();
    EXPECT_THROW(fabrication_main_function(result.surface, short_analysis, {"x.obj", {{0.001, 0.5, false, 0.0, {}}, 2.0}}, sink),
                 std::invalid_argument);
    EXPECT_THROW(fabrication_main_function(result.surface, result.analysis, {"x.obj", {{-1.0, 0.5, false, 0.0, {}}, 2.0}}, sink),
                 std::invalid_argument);
    // Both refusals must come before any output, so not even the first file of the pack may exist.
    EXPECT_FALSE(std::filesystem::exists("x_struts.csv"));

    try {
        fabrication_main_function(result.surface, result.analysis, {"missing/x.obj", {{0.001, 0.5, false, 0.0, {}}, 2.0}}, sink);
        ADD_FAILURE() << "wrote under a missing directory";
    } catch (const FileError& e) {
        // The stage does not create directories. The error has to name the first file of the pack
        // with its full relative path.
        EXPECT_NE(std::string(e.what()).find("missing/x_struts.csv"), std::string::npos) << e.what();
    }
    // None of the three failed calls may have reported a saved file. The log is still empty here,
    // so the indexes below count from the successful call alone.
    EXPECT_TRUE(log.empty());

    fabrication_main_function(result.surface, result.analysis, {"y.obj", {{0.001, 0.5, false, 0.0, {}}, 2.0}}, sink);
    // Six lines report saved files, at positions 0 to 3, 8 and 9. The four between them are the
    // printed summary, of which only the start of the first is fixed here.
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[0], "✅ Sačuvan: y_struts.csv");
    EXPECT_EQ(log[1], "✅ Sačuvan: y_nodes.csv");
    EXPECT_EQ(log[2], "✅ Sačuvan: y_panels.dxf");
    EXPECT_EQ(log[3], "✅ Sačuvan: y_fabrication.json");
    EXPECT_EQ(log[4].rfind("📏 Štapovi: 240 u ", 0), 0u) << log[4];
    EXPECT_EQ(log[8], "✅ Sačuvan: y_delovi.csv");
    EXPECT_EQ(log[9], "✅ Sačuvan: y_limovi.dxf");
}

}  // namespace
}  // namespace sarvel
