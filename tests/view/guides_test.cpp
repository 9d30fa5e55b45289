/*
 * Tests the ground grid drawn under a dome: how a rough spacing becomes a round one, and how far
 * the lines reach.
 */
#include "view/guides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sarvel::view {
namespace {

TEST(NiceStep, RoundsUpToOneTwoOrFive) {
    // Steps are 1, 2 or 5 times a power of ten: an exact one is kept, 7 goes on to 10, and zero or
    // less falls back to 1.
    const std::pair<double, double> cases[] = {{0.7, 1.0}, {1.0, 1.0}, {1.01, 2.0}, {3.0, 5.0},
                                               {7.0, 10.0}, {0.013, 0.02}, {450.0, 500.0}, {0.0, 1.0}, {-3.0, 1.0}};
    for (const auto& [rough, step] : cases) EXPECT_DOUBLE_EQ(nice_step(rough), step) << rough;
}

TEST(GroundGrid, CoversTheBoxOnRoundMetresInThePlane) {
    const std::vector<Point3> dome = {{-4.2, -3.9, 2.0}, {4.1, 3.8, 5.0}, {0.0, 0.0, 7.0}};
    const GroundGrid grid = ground_grid(dome, 2.0, 8);
    EXPECT_DOUBLE_EQ(grid.step, 2.0);  // 8.3 m / 8 lines rounds up to 2 m
    ASSERT_FALSE(grid.lines.empty());
    double xmin = 1e9, xmax = -1e9;
    for (const auto& line : grid.lines) {
        for (const Point3& p : line) {
            EXPECT_DOUBLE_EQ(p.z, 2.0);
            // The remainder is taken to the nearest multiple, so 3.9999999999 counts as close to
            // 4.
            EXPECT_NEAR(std::remainder(p.x, 2.0), 0.0, 1e-9);
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
        }
    }
    // At least one whole step beyond the box, here past -6.2 and 6.1.
    EXPECT_LE(xmin, -4.2 - 2.0 + 1e-9);
    EXPECT_GE(xmax, 4.1 + 2.0 - 1e-9);
    EXPECT_TRUE(ground_grid({}, 0.0, 8).lines.empty());
}

}  // namespace
}  // namespace sarvel::view
