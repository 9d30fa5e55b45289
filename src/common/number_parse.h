#pragma once
// Number reading shared by the form and the OBJ readers.
//
// White space at both ends is ignored. A whole number is an optional sign and
// one or more decimal digits. A real is an optional sign, digits with an
// optional decimal point (digits on at least one side of it) and an optional
// exponent (e or E, optional sign, digits); the words nan, inf and infinity
// (any case, optional sign) are read too, so every value the shortest decimal
// form writes reads back. The decimal separator is the point only; nothing
// else is accepted. Failures throw NumberError whose text quotes the input.

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sarvel {

struct NumberError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a whole number; throws NumberError ("nije ceo broj: '...'") otherwise,
// also when it does not fit in 64 bits.
std::int64_t parse_int(std::string_view text);

// Reads a real as the nearest double (overflow gives an infinity, underflow a
// zero of the same sign); throws NumberError ("nije realan broj: '...'") otherwise.
double parse_real(std::string_view text);

// What a field's real may be: always finite, then at least `least` (more
// than it when least_excluded) and at most `most`.
struct RealBounds {
    double least = -std::numeric_limits<double>::infinity();
    double most = std::numeric_limits<double>::infinity();
    bool least_excluded = false;
};

// The bounds of a real more than least, with no upper bound.
constexpr RealBounds more_than(double least) { return {least, std::numeric_limits<double>::infinity(), true}; }

// Why a field's text was refused, checked in this order: it is not a real,
// the real is not finite, it is below the bounds, it is above them.
struct RealFault {
    enum class Kind { not_a_real, not_finite, too_small, too_large };
    Kind kind = Kind::not_a_real;
    double value = 0.0;  // the real read (not set for not_a_real)
    std::string reason;  // NumberError's text for not_a_real ("nije realan broj: '...'")
};

// Reads the real of an option or a form field. Takes its text, its bounds and
// fail, which turns a fault into the caller's own error (its option or field
// and its words) and throws it; gives the real within the bounds. A fail that
// returns is a fault of the caller: std::logic_error. O(length of text).
double parse_real_field(std::string_view text, const RealBounds& bounds,
                        const std::function<void(const RealFault&)>& fail);

// Removes ASCII white space (space, tab, line feed, carriage return, vertical
// tab, form feed) at both ends.
std::string_view trim(std::string_view text);

// True for the ASCII white space characters that trim removes.
inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace sarvel
