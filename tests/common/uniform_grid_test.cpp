// The uniform grid's cell ranges and walk: a query covers exactly the cells
// of v - slack and v + slack on each axis, and the walk visits every cell of
// a range once, x outermost, in ascending order.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "common/uniform_grid.h"

namespace sarvel {
namespace {

TEST(UniformGrid, WalkVisitsEveryCellOnceInAxisOrder) {
    std::vector<Cell> seen;
    for_each_cell({-1, 0, 5}, {0, 1, 6}, [&](const Cell& c) { seen.push_back(c); });
    const std::vector<Cell> expected = {{-1, 0, 5}, {-1, 0, 6}, {-1, 1, 5}, {-1, 1, 6},
                                        {0, 0, 5},  {0, 0, 6},  {0, 1, 5},  {0, 1, 6}};
    EXPECT_EQ(seen, expected);
    // A range that is empty on one axis visits nothing.
    seen.clear();
    for_each_cell({1, 0, 0}, {0, 3, 3}, [&](const Cell& c) { seen.push_back(c); });
    EXPECT_TRUE(seen.empty());
}

TEST(UniformGrid, QueryCoversTheCellsOfBothRangeEnds) {
    const Point3 origin{0.0, 0.0, 0.0};
    Cell lo, hi;
    // Cells one unit wide: [0, 1) and (-1, 0) share cell 0 (truncation towards
    // zero), so the cell around the origin is two units wide.
    ASSERT_TRUE(query_cells({2.5, -2.5, 0.0}, {0.6, 0.4, 0.2}, origin, 1.0, lo, hi));
    EXPECT_EQ(lo, (Cell{1, -2, 0}));
    EXPECT_EQ(hi, (Cell{3, -2, 0}));
    EXPECT_TRUE(spans_at_most(lo, hi, 2));
    EXPECT_FALSE(spans_at_most(lo, hi, 1));
    // A coordinate that is not a number or too far out has no cell.
    EXPECT_FALSE(query_cells({std::numeric_limits<double>::quiet_NaN(), 0, 0}, {1, 1, 1}, origin, 1.0, lo, hi));
    EXPECT_FALSE(query_cells({0, 0, 1e300}, {1, 1, 1}, origin, 1.0, lo, hi));
}

}  // namespace
}  // namespace sarvel
