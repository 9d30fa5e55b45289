/*
 * Rounds a wanted line spacing up to a round step and lays a square grid of that step over the
 * bounding box of the vertices, where the step sets both the grid's borders and its line count.
 */
#include "view/guides.h"

#include <algorithm>
#include <cmath>

namespace sarvel::view {

double nice_step(double rough) {
    if (!(rough > 0.0) || !std::isfinite(rough)) return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        // The tiny slack lets an already round length keep its own step despite rounding in the
        // power. For 23 the power is 10, so 10 and 20 are too short and 50 is returned.
        if (m * power >= rough * (1 - 1e-12)) return m * power;
    }
    return 10.0 * power;
}

GroundGrid ground_grid(const std::vector<Point3>& vertices, double z, int lines) {
    GroundGrid grid;
    if (vertices.empty()) return grid;
    double x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
    for (const Point3& p : vertices) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    grid.step = nice_step(std::max(x1 - x0, y1 - y0) / std::max(lines, 1));
    const double s = grid.step;
    // With x from 0.3 to 4.2 and s = 1, floor and ceil give 0 and 5, and the extra step makes -1
    // and 6.
    const double gx0 = std::floor(x0 / s) * s - s, gx1 = std::ceil(x1 / s) * s + s;
    const double gy0 = std::floor(y0 / s) * s - s, gy1 = std::ceil(y1 / s) * s + s;
    const long kx = std::lround((gx1 - gx0) / s), ky = std::lround((gy1 - gy0) / s);
    for (long k = 0; k <= kx; ++k) {
        const double x = gx0 + static_cast<double>(k) * s;
        grid.lines.push_back({Point3{x, gy0, z}, Point3{x, gy1, z}});
    }
    for (long k = 0; k <= ky; ++k) {
        const double y = gy0 + static_cast<double>(k) * s;
        grid.lines.push_back({Point3{gx0, y, z}, Point3{gx1, y, z}});
    }
    return grid;
}

}  // namespace sarvel::view
