#include <gtest/gtest.h>

#include "analysis/type_colors.h"

namespace sarvel {
namespace {

// Colours from the seed-0 MT19937 stream (first outputs 2357136044, 2546248239,
// 3071714933, ...), low byte of each output, red, green, blue.
TEST(GenerateColors, FollowsTheSeedZeroStream) {
    const std::vector<Rgb> colors = generate_colors(2);
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors[0], (Rgb{172, 47, 117}));
    EXPECT_EQ(colors[1], (Rgb{192, 67, 251}));
    EXPECT_EQ(colors[2], (Rgb{195, 103, 9}));
    // A new generator on every call: a shorter list is the start of a longer one.
    const std::vector<Rgb> one = generate_colors(0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], colors[0]);
}

TEST(GenerateColors, RejectsChannel255AndDrawsAgain) {
    // Output 345 of the stream has the low byte 255: it would be colour 115's red.
    const std::vector<Rgb> colors = generate_colors(2000);
    ASSERT_EQ(colors.size(), 2001u);
    EXPECT_EQ(colors[114], (Rgb{33, 133, 232}));
    EXPECT_EQ(colors[115], (Rgb{36, 0, 203}));
    EXPECT_EQ(colors[116], (Rgb{34, 197, 126}));
    for (const Rgb& c : colors) {
        EXPECT_NE(c.red, 255);
        EXPECT_NE(c.green, 255);
        EXPECT_NE(c.blue, 255);
    }
}

}  // namespace
}  // namespace sarvel
