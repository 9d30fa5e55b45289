/*
 * Checks how text becomes whole numbers and reals, and how a bounded field reports what is wrong
 * with it. parse_int and parse_real throw NumberError unless the whole text, blanks at its ends
 * aside, is a number. A real too large or too small for a double is no error there: it reads as an
 * infinity or a zero. parse_real_field is stricter, refusing what is not finite or out of bounds
 * through a callback that has to throw.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "common/number_parse.h"

namespace sarvel {
namespace {

TEST(NumberReading, WholeNumbers) {
    EXPECT_EQ(parse_int("12"), 12);
    EXPECT_EQ(parse_int(" 12 "), 12);
    EXPECT_EQ(parse_int("\t+7\r\n"), 7);
    EXPECT_EQ(parse_int("-0"), 0);
    EXPECT_EQ(parse_int("007"), 7);
    EXPECT_EQ(parse_int("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    // The lowest value has a magnitude one above the highest, so reading the digits as a positive
    // int64 and negating afterwards would overflow here.
    EXPECT_EQ(parse_int("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
}

TEST(NumberReading, WholeNumberRejectsEverythingElse) {
    // The list holds near misses: reals with whole values, a sign without digits, a blank between
    // digits, digits outside ASCII, and 9223372036854775808, one past the largest int64.
    for (const char* bad : {"", " ", "12.0", "1e2", "4,0", "abc", "1/1", "+", "-", "1 2", "0x10", "١٢",
                            "9223372036854775808", "nan", "inf"}) {
        try {
            parse_int(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const NumberError& e) {
            // The message quotes the text as given, blanks included, so " " must appear as ' '.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + bad + "'"), std::string::npos) << e.what();
        }
    }
}

TEST(NumberReading, Reals) {
    const std::pair<const char*, double> cases[] = {
        {"5", 5.0},       {"5.0", 5.0},       {" 4.0 ", 4.0},   {"-3.", -3.0},      {".5", 0.5},
        {"+.5", 0.5},     {"1e-05", 1e-05},   {"1E+16", 1e16},  {"-0.0", -0.0},     {"2.5e3", 2500.0},
        {"1e400", std::numeric_limits<double>::infinity()},     {"-1e400", -std::numeric_limits<double>::infinity()},
        {"1e-400", 0.0},  {"00012.50", 12.5}, {"inf", std::numeric_limits<double>::infinity()},
        {"-Infinity", -std::numeric_limits<double>::infinity()},
    };
    for (const auto& [text, value] : cases) {
        const double got = parse_real(text);
        EXPECT_EQ(got, value) << text;
        // -0.0 == 0.0 holds, so the sign of a zero needs its own check.
        EXPECT_EQ(std::signbit(got), std::signbit(value)) << text;
    }
    // NaN compares unequal even to itself and cannot sit in the table above.
    EXPECT_TRUE(std::isnan(parse_real("nan")));
    EXPECT_TRUE(std::isnan(parse_real(" NaN ")));
}

// Texts with millions of digits or exponents beyond any integer type read as
// strtod reads them: the sign of the decimal exponent decides between an
// infinity and a zero, whatever the lengths.
TEST(NumberReading, LongDigitStringsAndExponentsReadAsStrtod) {
    const std::string zeros(3'000'000, '0');
    // Digit count and exponent must be weighed together, since either alone would suggest an
    // infinity or a zero. A 1 with 3000000 zeros and e-2999700 is 1e300, and with e-3000000 it is
    // exactly 1. In "0." with 400 zeros and 25e400 the value is 0.25. A zero mantissa stays zero
    // under any exponent.
    const std::string cases[] = {
        "1" + zeros + "e-20000000",
        "-1" + zeros + "e-20000000",
        "0." + zeros + "1e20000000",
        "0." + zeros + "1e3000005",
        "1" + zeros + "e-3000300",
        "1" + zeros + "e-2999700",
        "1" + zeros + "e-3000000",
        "1e-99999999999999999999999999",
        "1e+99999999999999999999999999",
        "0.000e99999999999999999999999999",
        "1" + std::string(400, '0') + "e-100",
        "0." + std::string(400, '0') + "25e400",
    };
    for (const std::string& text : cases) {
        const double expected = std::strtod(text.c_str(), nullptr);
        const double got = parse_real(text);
        // Only the first 12 characters and the length are printed, as some of these texts run to
        // millions of characters.
        EXPECT_EQ(got, expected) << text.substr(0, 12) << "... (" << text.size() << " characters)";
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << text.substr(0, 12);
    }
}

TEST(NumberReading, RealRejectsOtherForms) {
    // strtod would take "0x1p3" whole and the leading part of "1.2.3" or "5f"; parse_real refuses
    // them all.
    for (const char* bad : {"", "4,0", ".", "e5", "1e", "1e+", "1.2.3", "abc", "0x1p3", "1 000", "--1", "5f",
                            "infinit", "1_000", "1d5"}) {
        EXPECT_THROW(parse_real(bad), NumberError) << bad;
    }
}

// A field's real: the value within its bounds, else the first fault in the
// order not a real, not finite, below, above, handed to the caller's fail.
TEST(NumberReading, FieldRealsWithinTheirBoundsOrTheFirstFault) {
    using Kind = RealFault::Kind;
    struct Case {
        const char* text;
        RealBounds bounds;
        std::optional<Kind> fault;  // none: read
        double value;               // the value read or handed with the fault
    };
    const RealBounds none{};
    const RealBounds percent{0.0, 100.0};
    // The bounds of percent are inclusive, so 0 and 100 are read, while more_than(0.0) shuts out
    // zero of either sign yet admits 1e-300. "-inf" also lies below percent, but being not finite
    // is reported first.
    const Case cases[] = {
        {" 2.5 ", none, std::nullopt, 2.5},
        {"-1e300", none, std::nullopt, -1e300},
        {"2,5", none, Kind::not_a_real, 0.0},
        {"nan", percent, Kind::not_finite, 0.0},
        {"-inf", percent, Kind::not_finite, 0.0},
        {"1e999", none, Kind::not_finite, 0.0},
        {"0", percent, std::nullopt, 0.0},
        {"100", percent, std::nullopt, 100.0},
        {"-0.5", percent, Kind::too_small, -0.5},
        {"100.5", percent, Kind::too_large, 100.5},
        {"0", more_than(0.0), Kind::too_small, 0.0},
        {"-0", more_than(0.0), Kind::too_small, 0.0},
        {"1e-300", more_than(0.0), std::nullopt, 1e-300},
    };
    for (const Case& c : cases) {
        std::optional<RealFault> seen;
        double got = 0.0;
        try {
            // The callback copies the fault out before throwing, so it can be examined after the
            // catch; got then keeps its 0.0.
            got = parse_real_field(c.text, c.bounds, [&](const RealFault& f) {
                seen = f;
                throw std::invalid_argument("refused");
            });
        } catch (const std::invalid_argument&) {
        }
        // Catches both a wrong refusal and a wrong acceptance, and ends the test on a mismatch, so
        // that c.fault surely holds a value when it is dereferenced below.
        ASSERT_EQ(seen.has_value(), c.fault.has_value()) << c.text;
        if (!seen) {
            EXPECT_EQ(got, c.value) << c.text;
            continue;
        }
        EXPECT_EQ(seen->kind, *c.fault) << c.text;
        if (seen->kind == Kind::not_a_real) {
            // The literal fits because "2,5" is the only case in the table that is not a real;
            // another one would need its own expected text.
            EXPECT_EQ(seen->reason, "nije realan broj: '2,5'");
        }
        if (seen->kind == Kind::too_small || seen->kind == Kind::too_large) {
            EXPECT_EQ(seen->value, c.value) << c.text;
        }
    }
    // A fail that does not throw is the caller's fault, never a value.
    EXPECT_THROW(parse_real_field("-1", percent, [](const RealFault&) {}), std::logic_error);
}

}  // namespace
}  // namespace sarvel
