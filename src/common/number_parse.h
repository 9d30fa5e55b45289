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
#include <stdexcept>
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

// Removes ASCII white space (space, tab, line feed, carriage return, vertical
// tab, form feed) at both ends.
std::string_view trim(std::string_view text);

// True for the ASCII white space characters that trim removes.
inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace sarvel
