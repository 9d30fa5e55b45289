#include "common/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace sarvel {
namespace {

// Longest text of a finite real: sign, 17 digits, point, up to 15 zeros
// before the first digit or after the last one, or an exponent of 5 bytes.
constexpr std::size_t MAX_REAL_CHARS = 48;

// Copies the count (at most 16) bytes at from to p and gives the end. It always
// moves 16 bytes, which the compiler does in one or two moves instead of a call
// that copies a variable count: both sides have room for that (from lies in a
// buffer of SCI_CHARS, p in the MAX_REAL_CHARS laid out for the number, and
// every copy starts early enough in both).
char* copy_digits(char* p, const char* from, int count) {
    std::memcpy(p, from, 16);
    return p + count;
}

// Room for std::to_chars' scientific form of a double (at most 24 bytes) and
// for copy_digits reading 16 bytes from any digit in it.
constexpr std::size_t SCI_CHARS = 48;

// Lays out sign, significant digits and decimal exponent at p in the
// positional or the exponent form; returns the end. The digits are first,
// then rest (rest_count of them): the form std::to_chars gives in scientific
// notation ("d.ddde+XX"), read where it lies. exp10 is the exponent of the
// first digit (value = d.ddd * 10^exp10).
char* layout_digits(char* p, bool negative, char first, const char* rest, int rest_count, int exp10) {
    if (negative) *p++ = '-';
    const int k = rest_count + 1;  // significant digits
    if (exp10 >= -4 && exp10 < 16) {
        if (exp10 >= 0) {
            // Digits before the point: the first, then exp10 more (digits or zeros).
            *p++ = first;
            const int before = std::min(rest_count, exp10);
            p = copy_digits(p, rest, before);
            for (int z = before; z < exp10; ++z) *p++ = '0';
            *p++ = '.';
            if (k <= exp10 + 1) {
                *p++ = '0';
            } else {
                p = copy_digits(p, rest + before, rest_count - before);
            }
        } else {
            *p++ = '0';
            *p++ = '.';
            for (int z = 0; z < -exp10 - 1; ++z) *p++ = '0';
            *p++ = first;
            p = copy_digits(p, rest, rest_count);
        }
        return p;
    }
    *p++ = first;
    if (rest_count > 0) {
        *p++ = '.';
        p = copy_digits(p, rest, rest_count);
    }
    *p++ = 'e';
    *p++ = exp10 < 0 ? '-' : '+';
    const int magnitude = exp10 < 0 ? -exp10 : exp10;
    if (magnitude >= 100) *p++ = static_cast<char>('0' + magnitude / 100);
    *p++ = static_cast<char>('0' + magnitude / 10 % 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
    return p;
}

// Shared path for float and double: std::to_chars in scientific form gives the
// shortest round-trip digits ("d.ddde+XX"); they are laid out again straight
// into the end of out.
template <typename T>
void append_real(std::string& out, T value) {
    if (std::isnan(value)) {
        out.append("nan");
        return;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? "-inf" : "inf");
        return;
    }
    const bool negative = std::signbit(value);
    if (value == 0) {
        out.append(negative ? "-0.0" : "0.0");
        return;
    }
    char sci[SCI_CHARS];
    const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific);
    // "d", then ".ddd" when there is more than one digit, then "e", sign and
    // two or three exponent digits: the "e" is read from the end rather than
    // searched for, which costs a mispredicted branch per number.
    const bool three = res.ptr[-5] == 'e';
    const char* e = three ? res.ptr - 5 : res.ptr - 4;
    const int rest_count = e == sci + 1 ? 0 : static_cast<int>(e - sci - 2);
    int exp10 = (e[2] - '0') * 10 + (e[3] - '0');
    if (three) exp10 = exp10 * 10 + (e[4] - '0');
    if (e[1] == '-') exp10 = -exp10;
    const std::size_t old = out.size();
    out.resize(old + MAX_REAL_CHARS);
    char* end = layout_digits(out.data() + old, negative, sci[0], sci + 2, rest_count, exp10);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace

void append_double(std::string& out, double value) { append_real(out, value); }
void append_float(std::string& out, float value) { append_real(out, value); }

void append_int(std::string& out, std::int64_t value) {
    const std::size_t old = out.size();
    out.resize(old + 20);  // "-9223372036854775808"
    const auto res = std::to_chars(out.data() + old, out.data() + out.size(), value);
    out.resize(static_cast<std::size_t>(res.ptr - out.data()));
}

std::string format_double(double value) {
    std::string s;
    append_double(s, value);
    return s;
}

std::string format_float(float value) {
    std::string s;
    append_float(s, value);
    return s;
}

}  // namespace sarvel
