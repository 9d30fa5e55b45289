#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "plan/nesting.h"
#include "plan/nest_check.h"

namespace sarvel {
namespace {

// A long triangle like the largest panels of a dome. Laid along its long
// side, four copies need a sheet 2100 x 1900 mm; paired on the long side and
// laid along the next, two pairs (830 mm high) fit one 2100 x 1700 mm.
const std::vector<Point2> kLong = {{0, 0}, {2070, 0}, {1100, 480}};

struct NestCase {
    const char* name;
    std::vector<NestShape> shapes;
    double width, height, gap;
    std::size_t sheets;  // the count the nesting must reach
};

}  // namespace

// Hand-made shapes whose best sheet count is plain: every copy placed once,
// whole, inside its sheet and at least the gap from the others, on as few
// sheets as the pairs allow.
TEST(Nesting, TrianglesPairUpAndEveryCopyKeepsTheGap) {
    const std::vector<NestCase> cases = {
        {"four long triangles fit one sheet only in pairs", {{"T", kLong, 4}}, 2100, 1700, 3, 1},
        {"a fifth copy goes alone", {{"T", kLong, 5}}, 2100, 1700, 3, 2},
        {"clockwise, gap 10", {{"T", {kLong.rbegin(), kLong.rend()}, 4}}, 2100, 1720, 10, 1},
        {"gap 0", {{"T", kLong, 4}}, 2100, 1670, 0, 1},
        // A pair of these flat triangles fits no 1000 x 150 sheet, so they go
        // one by one.
        {"no pair fits", {{"V", {{0, 0}, {900, 0}, {450, 100}}, 2}}, 1000, 150, 3, 2},
        // Quadrilaterals stay single, beside the triangles' pairs.
        {"quadrilaterals beside triangles",
         {{"Q", {{0, 0}, {600, 0}, {600, 150}, {0, 190}}, 3}, {"T", kLong, 4}},
         2100, 1900, 3, 1},
    };
    for (const NestCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NestResult nest = nest_shapes(c.shapes, c.width, c.height, c.gap);
        EXPECT_EQ(nest.sheets, c.sheets);
        testing::expect_valid_nest(c.shapes, nest, c.gap);
    }
}

// A part that fits its sheet only turned at an angle (no side laid along the
// sheet fits) is placed turned, its copies whole and apart; the turn found
// leaves its box inside the room.
TEST(Nesting, APartThatFitsOnlyAtAnAngleIsPlaced) {
    const std::vector<Point2> thin = {{0, 0}, {1300, 0}, {650, 20}};
    const std::optional<double> turn = fitting_turn(thin, 994, 994);
    ASSERT_TRUE(turn.has_value());
    EXPECT_FALSE(fitting_turn(thin, 900, 900).has_value());
    const std::vector<NestShape> shapes = {{"T", thin, 3}};
    const NestResult nest = nest_shapes(shapes, 1000, 1000, 3);
    testing::expect_valid_nest(shapes, nest, 3);
    EXPECT_GE(nest.sheets, 1u);
    const Point2 box = smallest_box(thin);
    EXPECT_NEAR(box[0], 20.0, 0.5);
    EXPECT_NEAR(box[1], 1300.0, 0.5);
}

// The lower bound on sheets: the area bound for small parts, and one sheet
// per part when no two of them could share one (each more than half a sheet
// once grown by half the gap).
TEST(Nesting, SheetLowerBoundCountsPartsThatCannotShare) {
    const std::vector<Point2> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    EXPECT_EQ(sheet_lower_bound({{"S", square, 10}}, 1000, 100, 0), 1u);
    EXPECT_EQ(sheet_lower_bound({{"S", square, 11}}, 1000, 100, 0), 2u);
    // 71 x 71 squares are over half of a 100 x 100 sheet: 3 of them need 3 sheets, the area alone 2.
    const std::vector<Point2> big = {{0, 0}, {71, 0}, {71, 71}, {0, 71}};
    EXPECT_EQ(sheet_lower_bound({{"B", big, 3}}, 100, 100, 0), 3u);
    // 70 x 70 ones are under half, but grown by 1.5 mm each way they are over it.
    const std::vector<Point2> edge = {{0, 0}, {70, 0}, {70, 70}, {0, 70}};
    EXPECT_EQ(sheet_lower_bound({{"E", edge, 3}}, 100, 100, 0), 2u);
    EXPECT_EQ(sheet_lower_bound({{"E", edge, 3}}, 100, 100, 3), 3u);
}

// A stop asked for ends the nesting at its next placement.
TEST(Nesting, AStopEndsTheNesting) {
    StopFlag stop{true};
    EXPECT_THROW(nest_shapes({{"T", kLong, 4}}, 2100, 1700, 3, &stop), RunStopped);
}

// A part too big for the sheet is named, paired or not.
TEST(Nesting, PartThatFitsNoSheetIsNamed) {
    for (std::size_t count : {1u, 2u}) {
        try {
            nest_shapes({{"T", kLong, count}}, 1000, 1000, 3);
            ADD_FAILURE() << "no error for " << count;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("deo T ne staje"), std::string::npos) << e.what();
        }
    }
}

}  // namespace sarvel
