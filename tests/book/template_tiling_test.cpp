/*
 * Checks how a canvas holding a panel's outlines is split into overlapping tiles for printing.
 * template_canvas puts a cut outline and a centre outline on a canvas with a margin, tile_grid
 * finds the rows and columns that cover it, tile_origin gives a tile's corner, and inked_tiles
 * picks the tiles that carry something to print. The last test takes one large triangle through
 * all four in that order.
 */
#include "book/template_tiling.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sarvel::book {
namespace {

TEST(TemplateTiling, TheFewestOverlappingTilesCoverTheCanvas) {
    const struct {
        double width, height;
        // Tiles of 40 sharing 10 advance by 30, so a width of 100 takes three, starting at 0, 30
        // and 60. A width of 70 fits two exactly, and 70.5 already needs a third.
        std::size_t cols, rows;
    } cases[] = {{100, 50, 3, 2}, {40, 40, 1, 1}, {70, 40.5, 2, 2}, {70.5, 10, 3, 1}, {1, 1, 1, 1}};
    for (const auto& c : cases) {
        const TileGrid grid = tile_grid(c.width, c.height, 40, 40, 10);
        EXPECT_EQ(grid.cols, c.cols) << c.width;
        EXPECT_EQ(grid.rows, c.rows) << c.height;
        const Point2 last = tile_origin(grid, grid.rows - 1, grid.cols - 1);
        EXPECT_GE(last[0] + 40, c.width);
        EXPECT_GE(last[1] + 40, c.height);
        // One tile fewer would not cover it.
        if (grid.cols > 1) {
            EXPECT_LT(tile_origin(grid, 0, grid.cols - 2)[0] + 40, c.width);
            // Neighbours share the overlap.
            EXPECT_DOUBLE_EQ(tile_origin(grid, 0, 1)[0], 30.0);
        }
    }
}

TEST(TemplateTiling, TheCanvasKeepsTheOuterFaceUpAndTheMargin) {
    // A right triangle with its right angle at the origin, y up.
    const TemplateCanvas canvas = template_canvas({{0, 0}, {300, 0}, {0, 200}}, {{-5, -5}, {310, -5}, {-5, 210}}, 15);
    // The size spans both outlines, not the cut alone: x runs from -5 to 310, which is 315, and
    // the margin of 15 is added on each side.
    EXPECT_DOUBLE_EQ(canvas.width, 315 + 30);
    EXPECT_DOUBLE_EQ(canvas.height, 215 + 30);
    // y down: the corner at the origin is near the bottom, the top corner near the top.
    EXPECT_DOUBLE_EQ(canvas.cut[0][0], 20);
    EXPECT_DOUBLE_EQ(canvas.cut[0][1], 210 + 15);
    EXPECT_DOUBLE_EQ(canvas.cut[2][1], 10 + 15);
    EXPECT_DOUBLE_EQ(canvas.centre[2][1], 15);
    // The label sits at the centroid of the cut triangle, a third of each leg from the right angle
    // at (20, 225).
    EXPECT_NEAR(canvas.label[0], 20 + 100, 1e-9);
    EXPECT_NEAR(canvas.label[1], 225 - 200.0 / 3, 1e-9);
}

TEST(TemplateTiling, EveryPointOfTheOutlineIsOnAPrintedTileAndEmptyTilesAreLeftOut) {
    const std::vector<Point2> triangle = {{0, 0}, {2000, 0}, {1000, 1600}};
    const TemplateCanvas canvas = template_canvas(triangle, triangle, 15);
    const TileGrid grid = tile_grid(canvas.width, canvas.height, 190, 165, 10);
    const auto tiles = inked_tiles(canvas, grid);
    EXPECT_LT(tiles.size(), grid.rows * grid.cols);
    const auto printed = [&](const Point2& p) {
        return std::any_of(tiles.begin(), tiles.end(), [&](const auto& t) {
            const Point2 o = tile_origin(grid, t[0], t[1]);
            return p[0] >= o[0] && p[0] <= o[0] + 190 && p[1] >= o[1] && p[1] <= o[1] + 165;
        });
    };
    for (std::size_t k = 0; k < 3; ++k) {
        const Point2& a = canvas.cut[k];
        const Point2& b = canvas.cut[(k + 1) % 3];
        for (int i = 0; i <= 400; ++i) {
            const double t = i / 400.0;
            EXPECT_TRUE(printed({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])})) << k << " " << t;
        }
    }
    EXPECT_TRUE(printed(canvas.label));
    // The tile in the triangle's middle, away from the label, holds no ink.
    const Point2 inside{canvas.label[0], canvas.label[1] + 400};
    // A tile matching this window ends at most 105 below the point, while the triangle's base is
    // about 133 below it, so no edge crosses the tile.
    for (const auto& t : tiles) {
        const Point2 o = tile_origin(grid, t[0], t[1]);
        const bool holds = inside[0] >= o[0] + 60 && inside[0] <= o[0] + 130 && inside[1] >= o[1] + 60 &&
                           inside[1] <= o[1] + 105;
        EXPECT_FALSE(holds) << t[0] << " " << t[1];
    }
}

}  // namespace
}  // namespace sarvel::book
