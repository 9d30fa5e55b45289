#pragma once
// Type colours: a fixed pseudo-random colour list, the same on every call.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/rgb.h"

namespace sarvel {

// Takes n (0 or more); gives n + 1 colours, indices 0 to n. Every call draws from
// a new MT19937 generator seeded with 0: colour 0 first, red, green, blue within
// a colour, each channel an output masked with 0xFF with 255 rejected and drawn
// again, so channels are uniform over 0 to 254. The list for a smaller n is the
// start of the list for a larger one.
std::vector<Rgb> generate_colors(std::size_t n);

// A type's colour is one of that list, picked by one of two conventions:
//
// - by position: the type at position p of the ascending list of distinct
//   types takes colour p (the type-coloured PLY, the glTF model; the view,
//   whose types are numbered 1 to k, so that type t sits at position t - 1);
// - by type number: type t takes colour t (the labelled DXF and the panel
//   drawing), so numbers no type uses still take their colours.

// Takes the number of distinct types; gives colour p for each position p
// from 0 to type_count - 1.
std::vector<Rgb> colors_by_position(std::size_t type_count);

// Takes the largest type number (0 or more); gives colour t for each type
// number t from 0 to largest.
std::vector<Rgb> colors_by_type_number(std::size_t largest);

// Takes a colour; gives it as a DXF true colour red * 65536 + green * 256 + blue.
inline std::uint32_t dxf_true_color(const Rgb& c) {
    return (std::uint32_t{c.red} << 16) + (std::uint32_t{c.green} << 8) + c.blue;
}

// Takes a type number; gives the name of its drawing layer, "TIP_<t>".
inline std::string type_layer_name(int type_number) { return "TIP_" + std::to_string(type_number); }

}  // namespace sarvel
