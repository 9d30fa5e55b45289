#pragma once
// How the view colours the dome: by triangle type, by panel part (the
// workshop's parts; types whose side lengths agree within the length
// tolerance where those cannot be had), by quality (the smallest angle of
// each triangle on a continuous scale), by strut part (the struts drawn as
// lines in the colours of the workshop's strut parts), or by utilisation (the
// struts of the structural check as lines on the utilisation scale). Toolkit-free: the widget
// paints what these give, the legend shows their groups or their scale.

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/triangle_measures.h"
#include "analysis/type_grouping.h"
#include "common/rgb.h"

namespace sarvel::view {

// The colour modes, in the order the window offers them.
enum class ColourMode { type = 0, panel_part = 1, quality = 2, strut_part = 3, utilisation = 4 };
inline constexpr std::size_t COLOUR_MODE_COUNT = 5;

// A discrete mode with more groups than this is hard to read; the window says
// so and offers the quality mode.
inline constexpr std::size_t MAX_READABLE_GROUPS = 60;

// Takes a colour mode; gives its name in the window ("Po tipu", "Po delu
// panela", "Po kvalitetu", "Po delu štapa", "Iskorišćenost").
std::string colour_mode_name(ColourMode mode);

// Takes a value and a scale from low to high; gives its colour on a ramp from
// dark violet (low) through blue and green to yellow (high), interpolated
// between five fixed stops and rounded. A value outside the scale takes the
// end's colour; with low equal to high every value is the middle colour; a
// value or an end that is not a number gives mid grey.
Rgb scale_color(double value, double low, double high);

// Takes triangles; gives the smallest interior angle of each in degrees, as
// the type report measures it (not-a-number for a degenerate triangle).
std::vector<double> smallest_angles(const std::vector<Triangle>& triangles);

// The smallest and the largest of values that are numbers; both 0 when none is.
struct ValueRange {
    double low = 0.0;
    double high = 0.0;
};
ValueRange value_range(const std::vector<double>& values);

// Takes a grouping and a length tolerance in metres (0 or more); gives a new
// grouping of the same triangles into parts: types taken in ascending type
// number, each joining the first part whose first type's three sorted side
// lengths each differ from its own by at most tol, or opening a new part.
// Parts are numbered 1, 2, ... in order of opening; a part's key is its first
// type's key, its count and area the sums over its types. A type whose
// lengths are not numbers stays a part of its own. Throws
// std::invalid_argument for a negative or non-finite tol.
TriangleGrouping merge_types_by_length(const TriangleGrouping& grouping, double tol);

}  // namespace sarvel::view
