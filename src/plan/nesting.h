#pragma once
// Panels on sheets: every copy of every panel part nested on rectangular
// sheets with a gap between parts, by libnest2d.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/stop.h"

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
    double area_bound = 0.0;           // parts' area over one sheet's area: fewer sheets cannot hold them
    std::size_t lower_bound = 0;       // sheet_lower_bound of the shapes
    std::vector<NestedCopy> copies;    // shape by shape, copy by copy
};

// Takes the shapes, the sheet's width and height and the gap in millimetres
// (finite; sheet sides positive, gap 0 or more) and a stop flag or none;
// gives every copy placed once on the fewest sheets the nesting finds. First
// fit places the parts largest first by area, by their box's longer side and
// by its half perimeter (the last two only up to 1500 copies), and for up to
// 200 copies in four more orders, these shaken by fixed seeds; then
// a covering programme (CBC) over the distinct sheets all these plans laid
// chooses how often to lay each, so the plan never takes more sheets than
// the best order's and often fewer. The sheets come fullest first, the
// copies shape by shape. Each copy is at least the gap from the others and
// at least half the gap inside its sheet, laid along one of its sides or,
// when none fits, turned by the angle that fits it, and then by quarter
// turns. The same input gives the same plan on every machine (unless a
// time limit cuts a huge nesting short). Throws
// std::invalid_argument for a value out of range and for a shape that fits
// no sheet (naming it), RunStopped when the flag is set (looked at before
// each placement and at the programme's nodes).
NestResult nest_shapes(const std::vector<NestShape>& shapes, double width_mm, double height_mm, double gap_mm,
                       const StopFlag* stop = nullptr);

// Takes an outline and the room on a sheet in millimetres; gives a turn in
// radians (counter-clockwise) that puts the outline's box within the room,
// the one with the most room to spare of the turns tried (every 0.05
// degrees, and each side laid along the room's length), or none when none
// fits. Linear in the outline's corners.
std::optional<double> fitting_turn(const std::vector<Point2>& outline, double width_mm, double height_mm);

// Takes an outline; gives the sides of its smallest box over the turns
// fitting_turn tries, shorter first.
Point2 smallest_box(const std::vector<Point2>& outline);

// The room one part has on a sheet: the sheet less the gap and a rounding
// margin each way, so that a part fitting it keeps the whole gap.
Point2 part_room(double width_mm, double height_mm, double gap_mm);

// A lower bound on the sheets any nesting of the convex shapes needs, for
// parts kept the gap apart and half the gap inside their sheet: each part
// grown by half the gap is a convex region of area A + P * g/2 + pi * g^2/4
// (A its area, P its perimeter, g the gap) inside the sheet, and no two
// overlap, so the sheets hold these areas as bins hold items; the bound is
// Martello and Toth's L2 bound of that bin packing, never below the area
// bound. Quadratic in the copies at most.
std::size_t sheet_lower_bound(const std::vector<NestShape>& shapes, double width_mm, double height_mm, double gap_mm);

// The area of a polygon (positive for counter-clockwise vertices).
double polygon_area(const std::vector<Point2>& outline);

}  // namespace sarvel
