#pragma once
// Type colours: a fixed pseudo-random colour list, the same on every call.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tubes/boje.h"

namespace sarvel {

// Takes n (0 or more); gives n + 1 colours, indices 0 to n. Every call draws from
// a new MT19937 generator seeded with 0: colour 0 first, red, green, blue within
// a colour, each channel an output masked with 0xFF with 255 rejected and drawn
// again, so channels are uniform over 0 to 254. The list for a smaller n is the
// start of the list for a larger one.
std::vector<Rgb> generate_colors(std::size_t n);

// Takes a colour; gives it as a DXF true colour red * 65536 + green * 256 + blue.
inline std::uint32_t dxf_true_color(const Rgb& c) {
    return (std::uint32_t{c.red} << 16) + (std::uint32_t{c.green} << 8) + c.blue;
}

// Takes a type number; gives the name of its drawing layer, "TIP_<t>".
inline std::string type_layer_name(int type_number) { return "TIP_" + std::to_string(type_number); }

}  // namespace sarvel
