/*
 * Pins down the text that numbers are written as, from both ends. Tables of exact strings fix the
 * spelling, above all where positional form gives way to an exponent, and random bit patterns
 * check that the text loses nothing. The round trips go through parse_real, so a change in the
 * reader can fail here as well as one in the writer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstring>
#include <random>

#include "common/number_format.h"
#include "common/number_parse.h"

namespace sarvel {
namespace {

TEST(ShortestDecimal, DoublesFollowPositionalAndExponentRules) {
    // Neighbours mark the switch points: 0.0001 stays positional while 1e-05 takes an exponent,
    // and 9999999999999998.0 stays positional while 1e16 becomes 1e+16. A positional whole value
    // keeps its ".0", and an exponent has a sign and at least two digits.
    const std::pair<double, const char*> cases[] = {
        {4.0, "4.0"},       {0.5, "0.5"},       {-0.0, "-0.0"},          {0.0, "0.0"},
        {0.0001, "0.0001"}, {12.5, "12.5"},     {1e-05, "1e-05"},        {3e-05, "3e-05"},
        {1e16, "1e+16"},    {9999999999999998.0, "9999999999999998.0"},  {0.1, "0.1"},
        {123456789.0, "123456789.0"},           {1.5e300, "1.5e+300"},   {-2.5e-7, "-2.5e-07"},
        {5e-324, "5e-324"}, {1e100, "1e+100"},  {0.00012345, "0.00012345"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {1.2246467991473532e-16, "1.2246467991473532e-16"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(format_double(value), text) << text;
}

TEST(ShortestDecimal, SinglesUseTheirOwnShortestDigits) {
    EXPECT_EQ(format_float(1.2346f), "1.2346");
    EXPECT_EQ(format_float(0.1f), "0.1");
    EXPECT_EQ(format_float(3.0f), "3.0");
    // Widened to double, this value would need 1.3333333730697632; eight digits are enough to tell
    // it from other floats.
    EXPECT_EQ(format_float(1.3333334f), "1.3333334");
    EXPECT_EQ(format_float(-0.0f), "-0.0");
    EXPECT_EQ(format_float(1e-05f), "1e-05");
    EXPECT_EQ(format_float(std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(ShortestDecimal, WholeNumbersArePlainDecimal) {
    std::string s;
    append_int(s, 0);
    s += ' ';
    append_int(s, -42);
    s += ' ';
    append_int(s, 10752);
    EXPECT_EQ(s, "0 -42 10752");
}

TEST(ShortestDecimal, EveryFiniteDoubleReadsBackExactly) {
    std::mt19937_64 gen(12345);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = gen();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // A NaN would not have to keep its payload bits through text, so the bit comparison holds
        // for finite values only.
        if (!std::isfinite(value)) continue;
        const std::string text = format_double(value);
        const double back = parse_real(text);
        // Comparing bytes also catches a lost minus on zero, which == would let pass.
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    }
}

TEST(ShortestDecimal, EveryFiniteFloatReadsBackExactly) {
    std::mt19937 gen(777);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t bits = gen();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::string text = format_float(value);
        ASSERT_EQ(static_cast<float>(parse_real(text)), value) << text;
    }
}

TEST(NumberFormat, CoordinateRowsInShortestForm) {
    std::string out = "v ";
    append_xyz(out, Point3{0.1 + 0.2, -0.0, 1e20});
    EXPECT_EQ(out, "v 0.30000000000000004 -0.0 1e+20");
    // append_xyz adds to what the string holds, as the kept "v " shows, so the second row needs an
    // empty one.
    out.clear();
    append_xyz(out, Point3f{0.1f, 1.0f / 3.0f, -2e-05f});
    EXPECT_EQ(out, "0.1 0.33333334 -2e-05");
}

}  // namespace
}  // namespace sarvel
