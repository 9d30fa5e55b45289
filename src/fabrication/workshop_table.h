#pragma once
// The workshop table: every strut, panel and hub part with what a maker needs
// to make it, in millimetres and degrees rounded for reading.

#include <string>

#include "fabrication/workshop.h"

namespace sarvel {

// Takes the workshop; gives the table as CSV text in three sections, each a
// title line, a row of column names and its rows, the sections parted by an
// empty line:
// - "Štapovi": per strut part its name, kind, count, centre length, the
//   setbacks at end 1 and end 2, the cut length (centre length less both
//   setbacks), the bends at end 1 and end 2 and the smallest and largest roll
//   of its struts;
// - "Ploče": per panel part its name, count, its three sides, the bevel and
//   the strut part along each side, and the three sides of its inset outline;
// - "Čvorovi": per hub part one row for each slot from slot 1: the hub's
//   name, valence and count, the slot's number, the angle to the next slot,
//   the strut part in it, which end of that part, its bend, its setback, the
//   connector system and, for fin-plate hubs, the fin's length from the
//   core and the dowels' distances from the strut's end face.
// Lengths are in millimetres to 0.1 mm, angles in degrees to 0.1°, never in
// exponent notation; every row gives its count.
std::string workshop_csv_text(const Workshop& workshop);

}  // namespace sarvel
