#pragma once
// The view's guides: a ground grid in the cutting plane under the dome, with a
// step of a round number of metres, and the length of a scale bar.

#include <array>
#include <vector>

#include "common/point3.h"

namespace sarvel::view {

// Takes a length above 0; gives the smallest 1, 2 or 5 times a power of ten
// that is at least as long (1 for a length that is not a positive number).
double nice_step(double rough);

struct GroundGrid {
    double step = 1.0;                             // metres between lines
    std::vector<std::array<Point3, 2>> lines;      // each from one end to the other, in the plane
};

// Takes the dome's vertices, the cutting plane's height and about how many
// lines to draw across the larger side; gives lines at whole multiples of
// nice_step(larger side / lines) covering the vertices' box in x and y grown
// by one step on every side, all at height z. Without vertices, no lines.
GroundGrid ground_grid(const std::vector<Point3>& vertices, double z, int lines);

}  // namespace sarvel::view
