#pragma once
// The named colours of the form, keyed by colour index 1 to 10: the tube
// model, the view and the colour options use them. The
// window's colour list shows the names in this order (position p is key p + 1).

#include <array>

#include "common/rgb.h"

namespace sarvel {

struct NamedColor {
    int index;
    const char* name;  // UTF-8
    Rgb rgb;
};

inline constexpr std::array<NamedColor, 10> BOJE = {{
    {1, "bela", {255, 255, 255}},
    {2, "crvena", {255, 0, 0}},
    {3, "zelena", {0, 255, 0}},
    {4, "plava", {0, 0, 255}},
    {5, "žuta", {255, 255, 0}},
    {6, "ljubičasta", {128, 0, 128}},
    {7, "narandžasta", {255, 165, 0}},
    {8, "tirkizna", {64, 224, 208}},
    {9, "siva", {128, 128, 128}},
    {10, "crna", {0, 0, 0}},
}};

// The colour of index 1 to 10; any other index gives "bela" (white).
inline Rgb color_for_index(int color_index) {
    for (const auto& c : BOJE) {
        if (c.index == color_index) return c.rgb;
    }
    return BOJE[0].rgb;
}

}  // namespace sarvel
