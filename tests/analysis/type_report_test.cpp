/*
 * Checks the CSV report of triangle types, from the exact text down to the file on disk. Most
 * tests pass grouped statistics and type keys to the text builder and compare the whole result, so
 * a change in number format, row order or headings shows up at once. The rounding of area totals
 * is tested by itself, and the last test writes a real file in a temporary folder.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/type_report.h"
#include "common/file_io.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// Both heading rows have nine cells; the empty ones in the first row stretch each group title over
// the columns below it.
const std::string kHeadings =
    ",Dužine stranica trouglova,,,Uglovi trouglova,,,,\n"
    "Tip (ID),l1,l2,l3,a1,a2,a3,Broj trouglova,Ukupna površina (m²)\n";

TEST(TypeReport, TwoTypesFromThreeTriangles) {
    const std::vector<Triangle> triangles = {{{{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}},
                                             {{{0, 0, 0}, {0, 4, 0}, {3, 0, 0}}},
                                             {{{0, 0, 0}, {6, 0, 0}, {0, 8, 0}}}};
    const TriangleGrouping g = group_triangles(triangles);
    EXPECT_EQ(type_report_text(g.group_stats, g.groups),
              kHeadings +
                  "1,3.0,4.0,5.0,36.8699,53.1301,90.0,2,12.0\n"
                  "2,6.0,8.0,10.0,36.8699,53.1301,90.0,1,24.0\n");
}

TEST(TypeReport, RowsFollowTypeNumbersNotEntryOrder) {
    // The entries come as types 3, 1, 2, while the rows must come out as 1, 2, 3.
    const TypeGroups groups = {{{{2.0f, 2.0f, 2.0f}, {60.0, 60.0, 60.0}}, 3},
                               {{{1.2346f, 2.0f, 3.0f}, {10.0, 20.0, 150.0}}, 1},
                               {{{1.0f, 1.0f, 1.0f}, {60.0, 60.0, 60.0}}, 2}};
    const TypeStatsMap stats = {{1, {4, 6.0}}, {2, {1, 0.00005}}, {3, {2, 1.23456789}}};
    EXPECT_EQ(type_report_text(stats, groups),
              kHeadings +
                  // 1.2346 is written from its single-precision value, not its double widening.
                  "1,1.2346,2.0,3.0,10.0,20.0,150.0,4,6.0\n"
                  "2,1.0,1.0,1.0,60.0,60.0,60.0,1,5e-05\n"
                  "3,2.0,2.0,2.0,60.0,60.0,60.0,2,1.234568\n");
}

TEST(TypeReport, UndefinedAnglesAreWrittenNan) {
    const Triangle coincident = {{{1, 2, 3}, {1, 2, 3}, {4, 6, 3}}};
    // Keys with NaN never match, so two identical triangles give two rows with a count of 1 each.
    const TriangleGrouping g = group_triangles({coincident, coincident});
    EXPECT_EQ(type_report_text(g.group_stats, g.groups),
              kHeadings + "1,0.0,5.0,5.0,0.0,nan,nan,1,0.0\n2,0.0,5.0,5.0,0.0,nan,nan,1,0.0\n");
}

TEST(TypeReport, AreaTotalsRoundToSixPlacesHalfToEven) {
    // At six places 1.5e-6 and 2.5e-6 both become 2e-6, the even neighbour, and 4e-7 falls to
    // zero.
    const struct {
        double in, out;
    } cases[] = {
        {0.00005, 0.00005}, {6.0, 6.0}, {1.23456789, 1.234568}, {2.5e-6, 2e-6}, {1.5e-6, 2e-6}, {4e-7, 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(round_area_total(c.in), c.out) << c.in;
}

TEST(TypeReport, MissingStatisticsIsAnError) {
    const TypeGroups groups = {{{{1.0f, 1.0f, 1.0f}, {60.0, 60.0, 60.0}}, 1}};
    // Type 1 has a key but no entry in the empty statistics map, which must throw rather than
    // write an incomplete row.
    EXPECT_THROW(type_report_text({}, groups), std::invalid_argument);
}

TEST(SaveCsv, WritesTheReportAndFailsOnAnUnwritablePath) {
    testing::TempDir dir;
    const std::string path = dir.file("kupola.csv");
    save_csv(path, {}, {});
    EXPECT_EQ(testing::slurp(path), kHeadings);  // no byte order mark, "\n" line ends

    // The folder "nema" is never created, so the file cannot be opened, and the error text has to
    // name the full path.
    const std::string bad = dir.file("nema/kupola.csv");
    try {
        save_csv(bad, {}, {});
        FAIL() << "expected a failure";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace sarvel
