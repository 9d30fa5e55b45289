#pragma once
// Panels on sheets: every copy of every panel part nested on rectangular
// sheets with a gap between parts, by libnest2d.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace sarvel {

using Point2 = std::array<double, 2>;

// A shape cut alike count times: its name and outline in millimetres.
struct NestShape {
    std::string name;
    std::vector<Point2> outline;  // a simple polygon, either orientation, not closed
    std::size_t count = 0;
};

// One placed copy.
struct NestedCopy {
    std::size_t shape = 0;        // into the shape list
    std::size_t sheet = 0;        // 0, 1, ...
    std::vector<Point2> outline;  // on its sheet, the sheet's corner at the origin
};

struct NestResult {
    double width_mm = 0.0, height_mm = 0.0;  // of a sheet
    std::size_t sheets = 0;
    double utilisation_percent = 0.0;  // parts' area over the sheets' area
    std::vector<NestedCopy> copies;    // shape by shape, copy by copy
};

// Takes the shapes, the sheet's width and height and the gap in millimetres
// (finite; sheet sides positive, gap 0 or more); gives every copy placed once
// on the fewest sheets the nesting finds, each at least the gap from the
// others and at least half the gap inside its sheet, turned by multiples of
// 90 degrees. Throws std::invalid_argument for a value out of range and for
// a shape that fits no sheet (naming it).
NestResult nest_shapes(const std::vector<NestShape>& shapes, double width_mm, double height_mm, double gap_mm);

// The area of a polygon (positive for counter-clockwise vertices).
double polygon_area(const std::vector<Point2>& outline);

}  // namespace sarvel
