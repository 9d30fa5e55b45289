#pragma once
// Rgb: a colour of three 8-bit channels, as the PLY files, the drawings, the
// glTF model and the view all give it.

#include <cstdint>

namespace sarvel {

// Three 8-bit colour channels.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

inline bool operator==(const Rgb& a, const Rgb& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace sarvel
