/*
 * Lays a panel's two outlines on a canvas and splits that canvas into overlapping page-size tiles.
 * template_canvas flips the outlines to y down and adds a margin, tile_grid counts the tiles
 * needed to cover the result, and inked_tiles lists those worth printing, row by row. Positions
 * come from tile_origin, so drawing must use the same grid that chose the tiles. Lengths must
 * share one unit throughout.
 */
#include "book/template_tiling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sarvel::book {
namespace {

// Whether the segment from a to b meets the closed box [x0, x1] x [y0, y1]
// (Liang and Barsky's clipping of the segment's parameter).
bool segment_meets_box(const Point2& a, const Point2& b, double x0, double y0, double x1, double y1) {
    double t0 = 0.0, t1 = 1.0;
    const double d[2] = {b[0] - a[0], b[1] - a[1]};
    const double lo[2] = {x0, y0}, hi[2] = {x1, y1};
    for (int axis = 0; axis < 2; ++axis) {
        // Each side of the box sets a limit p * t <= q. A negative p raises the entry t0, and a
        // positive p lowers the exit t1. For x from -10 to 10 and a box from 0 to 5 they become
        // 0.5 and 0.75.
        const double p[2] = {-d[axis], d[axis]};
        const double q[2] = {a[axis] - lo[axis], hi[axis] - a[axis]};
        for (int side = 0; side < 2; ++side) {
            // The segment runs parallel to this side, so q alone tells whether it lies outside.
            if (p[side] == 0.0) {
                if (q[side] < 0.0) return false;
                continue;
            }
            const double t = q[side] / p[side];
            if (p[side] < 0.0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
        }
    }
    return t0 <= t1;
}

// Tests the edges only, the closing one included, so a box wholly inside the outline does not
// count as met.
bool outline_meets_box(const std::vector<Point2>& outline, double x0, double y0, double x1, double y1) {
    for (std::size_t i = 0; i < outline.size(); ++i) {
        if (segment_meets_box(outline[i], outline[(i + 1) % outline.size()], x0, y0, x1, y1)) return true;
    }
    return false;
}

Point2 centroid(const std::vector<Point2>& outline) {
    double a = 0.0, cx = 0.0, cy = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point2& p = outline[i];
        const Point2& q = outline[(i + 1) % outline.size()];
        const double cross = p[0] * q[1] - q[0] * p[1];
        a += cross;
        cx += (p[0] + q[0]) * cross;
        cy += (p[1] + q[1]) * cross;
    }
    // The sum a is twice the signed area, hence the divisor 3a, and its sign cancels for either
    // direction. The triangle (0, 0), (6, 0), (0, 3) gives 108 / 54 = 2 and 54 / 54 = 1. Zero area
    // falls back to the first point.
    if (a == 0.0) return outline.empty() ? Point2{0.0, 0.0} : outline.front();
    return {cx / (3.0 * a), cy / (3.0 * a)};
}

}  // namespace

TemplateCanvas template_canvas(const std::vector<Point2>& cut_y_up, const std::vector<Point2>& centre_y_up,
                               double margin) {
    double x_min = std::numeric_limits<double>::infinity(), y_max = -x_min, x_max = -x_min, y_min = x_min;
    for (const auto* outline : {&cut_y_up, &centre_y_up}) {
        for (const Point2& p : *outline) {
            x_min = std::min(x_min, p[0]);
            x_max = std::max(x_max, p[0]);
            y_min = std::min(y_min, p[1]);
            y_max = std::max(y_max, p[1]);
        }
    }
    TemplateCanvas canvas;
    // Without points the bounds are still infinite and inverted, and the default canvas is
    // returned.
    if (!(x_min <= x_max)) return canvas;
    // Both outlines get the same shift and flip, which keeps them in register; the highest point
    // lands at y = margin.
    const auto place = [&](const std::vector<Point2>& outline) {
        std::vector<Point2> placed;
        for (const Point2& p : outline) placed.push_back({p[0] - x_min + margin, y_max - p[1] + margin});
        return placed;
    };
    canvas.cut = place(cut_y_up);
    canvas.centre = place(centre_y_up);
    canvas.label = centroid(canvas.cut);
    canvas.width = x_max - x_min + 2.0 * margin;
    canvas.height = y_max - y_min + 2.0 * margin;
    return canvas;
}

TileGrid tile_grid(double width, double height, double tile_w, double tile_h, double overlap) {
    TileGrid grid{tile_w, tile_h, overlap, 1, 1};
    const auto count = [&](double length, double tile) {
        if (length <= tile) return std::size_t{1};
        // The first tile covers its full length and each further one adds a tile less the overlap,
        // so the tile must be larger than the overlap. For 500 mm with 190 mm tiles and 10 mm
        // overlap, 490 / 180 rounds up to 3.
        return static_cast<std::size_t>(std::ceil((length - overlap) / (tile - overlap)));
    };
    grid.cols = count(width, tile_w);
    grid.rows = count(height, tile_h);
    return grid;
}

Point2 tile_origin(const TileGrid& grid, std::size_t row, std::size_t col) {
    return {static_cast<double>(col) * (grid.tile_w - grid.overlap),
            static_cast<double>(row) * (grid.tile_h - grid.overlap)};
}

std::vector<std::array<std::size_t, 2>> inked_tiles(const TemplateCanvas& canvas, const TileGrid& grid) {
    std::vector<std::array<std::size_t, 2>> tiles;
    for (std::size_t r = 0; r < grid.rows; ++r) {
        for (std::size_t c = 0; c < grid.cols; ++c) {
            const Point2 o = tile_origin(grid, r, c);
            const double x1 = o[0] + grid.tile_w, y1 = o[1] + grid.tile_h;
            // The tile holding the label is kept even if no line crosses it, because the part's
            // name is printed there.
            const bool label = canvas.label[0] >= o[0] && canvas.label[0] <= x1 && canvas.label[1] >= o[1] &&
                               canvas.label[1] <= y1;
            if (label || outline_meets_box(canvas.cut, o[0], o[1], x1, y1) ||
                outline_meets_box(canvas.centre, o[0], o[1], x1, y1)) {
                tiles.push_back({r, c});
            }
        }
    }
    return tiles;
}

}  // namespace sarvel::book
