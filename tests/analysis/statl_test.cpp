/*
 * Runs the whole analysis stage on STL files and checks the report, the labelled STL, the coloured
 * PLY and the DXF it leaves behind. The stage writes them in that order and prints a line after
 * each, so the printed text shows how far it got. The failure tests rely on this: an error must
 * leave the later files absent or unchanged. The last test feeds the stage with a generated dome
 * and checks that its outputs agree with one another.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "analysis/colored_ply.h"
#include "analysis/statl.h"
#include "common/file_io.h"
#include "dome/spirals.h"
#include "dome/wireframe.h"
#include "formats/stl.h"
#include "support/dxf_check.h"
#include "support/test_support.h"
#include "surface/obj2stl.h"

namespace sarvel {
namespace {

// Both heading rows have nine fields; the group titles stand over the first column of their group
// and empty fields fill the rest.
const std::string kHeadings =
    ",Dužine stranica trouglova,,,Uglovi trouglova,,,,\n"
    "Tip (ID),l1,l2,l3,a1,a2,a3,Broj trouglova,Ukupna površina (m²)\n";

std::vector<StlFacet> facets_of(const std::vector<Triangle>& triangles) {
    std::vector<StlFacet> facets;
    // Attributes start at 0, so type numbers found later in the labelled file must come from the
    // analysis.
    for (const Triangle& t : triangles) facets.push_back({t, 0});
    return facets;
}

// Runs the stage and gives what it printed.
std::string run_stage(const std::string& stl_file) {
    ::testing::internal::CaptureStdout();
    // The capture has to end on failure too, because the test library allows one stdout capture at
    // a time and a later one would abort. The exception is then passed on to the test.
    try {
        statL_main_function(stl_file);
    } catch (...) {
        ::testing::internal::GetCapturedStdout();
        throw;
    }
    return ::testing::internal::GetCapturedStdout();
}

TEST(StatLPaths, LastDotStemOfTheStlPath) {
    const struct {
        std::string stl, csv, stl_labeled, ply, dxf;
    } cases[] = {
        {"out/sarvel_dunak_ellipse.stl", "out/sarvel_dunak_ellipse.csv", "out/sarvel_dunak_ellipse_labeled.stl",
         "out/sarvel_dunak_ellipse_romb.ply", "out/sarvel_dunak_ellipse_labeled.dxf"},
        {"a.b/kupola.nova.stl", "a.b/kupola.nova.csv", "a.b/kupola.nova_labeled.stl", "a.b/kupola.nova_romb.ply",
         "a.b/kupola.nova_labeled.dxf"},
        {"a.b/kupola", "a.csv", "a_labeled.stl", "a_romb.ply", "a_labeled.dxf"},
    };
    for (const auto& c : cases) {
        // The last dot is searched in the whole path. In "a.b/kupola" it lies in the folder name,
        // so the stem is just "a" and the outputs land beside that folder.
        const StatLPaths p = statl_paths(c.stl);
        EXPECT_EQ(p.csv_path, c.csv) << c.stl;
        EXPECT_EQ(p.stl_labeled, c.stl_labeled) << c.stl;
        EXPECT_EQ(p.ply_path, c.ply) << c.stl;
        EXPECT_EQ(p.dxf_path, c.dxf) << c.stl;
    }
}

TEST(StatL, ThreeTrianglesGiveTwoTypes) {
    testing::TempDir dir;
    const std::string stl = dir.file("kupola.stl");
    // The second triangle is the first with two corners swapped, and the third is twice as large.
    // Equal sides make one type whatever the corner order, so the types are 1, 1, 2.
    const std::vector<Triangle> triangles = {{Point3f{0, 0, 0}, Point3f{3, 0, 0}, Point3f{0, 4, 0}},
                                             {Point3f{0, 0, 0}, Point3f{0, 4, 0}, Point3f{3, 0, 0}},
                                             {Point3f{0, 0, 0}, Point3f{6, 0, 0}, Point3f{0, 8, 0}}};
    write_stl(stl, facets_of(triangles));
    const StatLPaths p = statl_paths(stl);

    EXPECT_EQ(run_stage(stl), "📄 CSV izveštaj sačuvan kao: " + p.csv_path + "\n" +
                                  "✅ STL sa oznakama sačuvan kao: " + p.stl_labeled + "\n" +
                                  "🎨 PLY sa bojama sačuvan kao: " + p.ply_path + "\n" +
                                  "📐 DXF sa tipovima sačuvan kao: " + p.dxf_path + "\n");

    // Type 1 has two triangles of area 3 * 4 / 2 = 6, hence 12.0 in total; type 2 has one of 6 * 8
    // / 2 = 24. The angles agree in both rows, so it is the side lengths that separate the types.
    EXPECT_EQ(testing::slurp(p.csv_path), kHeadings +
                                              "1,3.0,4.0,5.0,36.8699,53.1301,90.0,2,12.0\n"
                                              "2,6.0,8.0,10.0,36.8699,53.1301,90.0,1,24.0\n");
    const std::vector<StlFacet> labeled = read_stl(p.stl_labeled);
    ASSERT_EQ(labeled.size(), 3u);
    EXPECT_EQ(labeled[0].attribute, 1);
    EXPECT_EQ(labeled[1].attribute, 1);
    EXPECT_EQ(labeled[2].attribute, 2);
    // The swapped corners must come back in their own order: grouping by sorted sides may not
    // reorder what is written.
    EXPECT_EQ(labeled[1].corners, triangles[1]);
    EXPECT_EQ(testing::slurp(p.ply_path), colored_ply_text(triangles, {1, 1, 2}));

    const testing::DxfCheck c = testing::run_dxf_check(p.dxf_path);
    // The skip comes after the checks that need no outside reader, so those run on any machine.
    if (c.ezdxf_missing) GTEST_SKIP() << "ezdxf is not installed";
    ASSERT_TRUE(c.read_error.empty()) << c.read_error;
    EXPECT_EQ(c.audit_errors, 0);
    EXPECT_EQ(c.layers, (std::vector<std::string>{"0", "TIP_1", "TIP_2"}));
    // Three triangles give a face and a text each.
    EXPECT_EQ(c.entities.size(), 6u);
}

TEST(StatL, StlWithoutFacetsWritesReportAndPlyThenFailsBeforeTheDxf) {
    testing::TempDir dir;
    const std::string stl = dir.file("prazna.stl");
    write_stl(stl, {});
    const StatLPaths p = statl_paths(stl);
    // An old drawing is put in place to show that the failed stage doesn't replace or remove it.
    testing::spit(p.dxf_path, "stari crtez\n");

    ::testing::internal::CaptureStdout();
    EXPECT_THROW(statL_main_function(stl), std::invalid_argument);
    const std::string printed = ::testing::internal::GetCapturedStdout();

    // Three lines are printed and none for the DXF, since the failure comes before that file is
    // written.
    EXPECT_EQ(printed, "📄 CSV izveštaj sačuvan kao: " + p.csv_path + "\n" + "✅ STL sa oznakama sačuvan kao: " +
                           p.stl_labeled + "\n" + "🎨 PLY sa bojama sačuvan kao: " + p.ply_path + "\n");
    // With no types the report consists of the two heading rows alone.
    EXPECT_EQ(testing::slurp(p.csv_path), kHeadings);
    EXPECT_NE(testing::slurp(p.ply_path).find("element vertex 0\n"), std::string::npos);
    EXPECT_NE(testing::slurp(p.ply_path).find("element face 0\n"), std::string::npos);
    EXPECT_TRUE(read_stl(p.stl_labeled).empty());
    EXPECT_EQ(testing::slurp(p.dxf_path), "stari crtez\n");
}

TEST(StatL, UnreadableStlWritesNothing) {
    testing::TempDir dir;
    const struct {
        const char* name;
        // One case has no file. The other has 90 bytes of 'x': read as binary STL, the count after
        // the 80-byte header would claim 2021161080 facets with just six bytes behind it.
        std::string content;  // empty: no file at all
    } cases[] = {{"nema.stl", ""}, {"pokvaren.stl", std::string(90, 'x')}};
    for (const auto& c : cases) {
        const std::string stl = dir.file(c.name);
        if (!c.content.empty()) testing::spit(stl, c.content);
        ::testing::internal::CaptureStdout();
        try {
            statL_main_function(stl);
            ADD_FAILURE() << c.name << ": expected a failure";
        } catch (const std::exception& e) {
            // The message must contain the input path, so a user can tell which file failed.
            EXPECT_NE(std::string(e.what()).find(stl), std::string::npos) << e.what();
        }
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.name;
        // The report is the first file the stage writes, so its absence shows that the stage
        // stopped before any output.
        EXPECT_FALSE(std::filesystem::exists(statl_paths(stl).csv_path)) << c.name;
    }
}

TEST(StatL, ReportFailureStopsTheLaterFiles) {
    testing::TempDir dir;
    const std::string stl = dir.file("kupola.stl");
    write_stl(stl, facets_of({{Point3f{0, 0, 0}, Point3f{3, 0, 0}, Point3f{0, 4, 0}}}));
    const StatLPaths p = statl_paths(stl);
    std::filesystem::create_directory(p.csv_path);  // the report path is taken by a directory

    ::testing::internal::CaptureStdout();
    EXPECT_THROW(statL_main_function(stl), FileError);
    // The report's line is printed after a successful write, so nothing may appear here.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists(p.stl_labeled));
    EXPECT_FALSE(std::filesystem::exists(p.ply_path));
    EXPECT_FALSE(std::filesystem::exists(p.dxf_path));
}

// The default dome through the surface reconstruction and the analysis.
TEST(StatL, DefaultDome) {
    testing::TempDir dir;
    const std::string obj = dir.file("sarvel_dunak_ellipse.obj");
    const std::string stl = dir.file("sarvel_dunak_ellipse.stl");
    // The two calls differ only in the sixth argument, 1 and -1, and their intersections supply
    // the points of the wireframe.
    const auto r = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, 1, {3.0, 0.0});
    const auto l = generate_spiral_ellipse(12, 12, 4.0, 4.0, 5.0, -1, {3.0, 0.0});
    generate_wireframe_from_intersections_cut(obj, r, l, find_intersections(r, l, 0.02).second, 2.0);
    ::testing::internal::CaptureStdout();
    // The reconstruction prints text of its own, which is captured and dropped to keep the test
    // output short.
    obj2stl_main_function(obj, stl);
    ::testing::internal::GetCapturedStdout();
    run_stage(stl);

    const StatLPaths p = statl_paths(stl);
    const std::vector<StlFacet> facets = read_stl(p.stl_labeled);
    // The test stops here on a wrong facet count, because the totals below are built on 156.
    ASSERT_EQ(facets.size(), 156u);

    // Every facet is counted once, in the row of its type.
    const std::string csv = testing::slurp(p.csv_path);
    std::vector<std::int64_t> counts;
    std::size_t pos = kHeadings.size();
    while (pos < csv.size()) {
        const std::size_t end = csv.find('\n', pos);
        const std::string row = csv.substr(pos, end - pos);
        const std::size_t last = row.rfind(',');
        // The area is the last field and the triangle count the one before it, so two searches
        // from the right enclose the count. In "1,3.0,4.0,5.0,36.8699,53.1301,90.0,2,12.0" they
        // enclose the 2.
        const std::size_t before = row.rfind(',', last - 1);
        // Parsing stops at the first comma and yields the type number; rows must run 1, 2, 3 with
        // no gap.
        EXPECT_EQ(std::stoi(row), static_cast<int>(counts.size()) + 1) << row;
        counts.push_back(std::stoll(row.substr(before + 1, last - before - 1)));
        pos = end + 1;
    }
    std::vector<std::int64_t> from_stl(counts.size(), 0);
    for (const StlFacet& f : facets) {
        // These two checks must stop the test, since the attribute less 1 is used as an index just
        // below.
        ASSERT_GE(f.attribute, 1);
        ASSERT_LE(f.attribute, counts.size());
        ++from_stl[f.attribute - 1];
    }
    // The tally from the labelled STL must match the report row by row, which ties the two files
    // to the same grouping.
    EXPECT_EQ(from_stl, counts);

    const testing::DxfCheck c = testing::run_dxf_check(p.dxf_path);
    // A missing reader passes over this block without skipping the test, so the PLY check after it
    // still gets its turn.
    if (!c.ezdxf_missing) {
        ASSERT_TRUE(c.read_error.empty()) << c.read_error;
        EXPECT_EQ(c.audit_errors, 0);
        // One layer per type, plus the standard layer "0".
        EXPECT_EQ(c.layers.size(), counts.size() + 1);
        EXPECT_EQ(c.entities.size(), 2 * 156u);
    }
    if (std::system("command -v assimp >/dev/null 2>&1") == 0) {
        const std::string info = dir.file("info.txt");
        ASSERT_EQ(std::system(("assimp info '" + p.ply_path + "' >'" + info + "' 2>&1").c_str()), 0);
        // The PLY must hold as many faces as the STL has facets; merging corners may not lose any.
        EXPECT_NE(testing::slurp(info).find("Faces:              156"), std::string::npos) << testing::slurp(info);
    }
}

}  // namespace
}  // namespace sarvel
