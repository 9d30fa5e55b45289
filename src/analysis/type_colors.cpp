/*
 * Draws the colour list one channel at a time by rejection and serves both numbering conventions
 * from it: by type number the list goes out whole, by position without its last entry.
 */
#include "analysis/type_colors.h"

#include <cstdint>
#include <random>

namespace sarvel {
namespace {

std::uint8_t draw_channel(std::mt19937& gen) {
    for (;;) {
        const std::uint32_t value = static_cast<std::uint32_t>(gen()) & 0xFFu;
        if (value != 255u) return static_cast<std::uint8_t>(value);
    }
}

}  // namespace

std::vector<Rgb> generate_colors(std::size_t n) {
    std::mt19937 gen(0);
    std::vector<Rgb> colors;
    colors.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        Rgb c;
        c.red = draw_channel(gen);
        c.green = draw_channel(gen);
        c.blue = draw_channel(gen);
        colors.push_back(c);
    }
    return colors;
}

std::vector<Rgb> colors_by_position(std::size_t type_count) {
    std::vector<Rgb> colors = generate_colors(type_count);
    // The list holds type_count + 1 entries, so there is one to drop even for 0 types.
    colors.pop_back();
    return colors;
}

std::vector<Rgb> colors_by_type_number(std::size_t largest) { return generate_colors(largest); }

}  // namespace sarvel
