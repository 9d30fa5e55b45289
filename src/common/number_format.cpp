#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace sarvel {
namespace {

// Lays out sign, significant digits and decimal exponent in buf (at least 48
// bytes) in the positional or the exponent form; returns the length. digits
// holds the significant digits without a point; exp10 is the exponent of the
// first digit (value = d.ddd * 10^exp10).
std::size_t layout_digits(char* buf, bool negative, const char* digits, int k, int exp10) {
    char* p = buf;
    if (negative) *p++ = '-';
    if (exp10 >= -4 && exp10 < 16) {
        if (exp10 >= 0) {
            if (k <= exp10 + 1) {
                std::memcpy(p, digits, static_cast<std::size_t>(k));
                p += k;
                for (int z = k; z < exp10 + 1; ++z) *p++ = '0';
                *p++ = '.';
                *p++ = '0';
            } else {
                std::memcpy(p, digits, static_cast<std::size_t>(exp10 + 1));
                p += exp10 + 1;
                *p++ = '.';
                std::memcpy(p, digits + exp10 + 1, static_cast<std::size_t>(k - exp10 - 1));
                p += k - exp10 - 1;
            }
        } else {
            *p++ = '0';
            *p++ = '.';
            for (int z = 0; z < -exp10 - 1; ++z) *p++ = '0';
            std::memcpy(p, digits, static_cast<std::size_t>(k));
            p += k;
        }
        return static_cast<std::size_t>(p - buf);
    }
    *p++ = digits[0];
    if (k > 1) {
        *p++ = '.';
        std::memcpy(p, digits + 1, static_cast<std::size_t>(k - 1));
        p += k - 1;
    }
    *p++ = 'e';
    *p++ = exp10 < 0 ? '-' : '+';
    const int magnitude = exp10 < 0 ? -exp10 : exp10;
    if (magnitude >= 100) *p++ = static_cast<char>('0' + magnitude / 100);
    *p++ = static_cast<char>('0' + magnitude / 10 % 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
    return static_cast<std::size_t>(p - buf);
}

// Shared path for float and double: std::to_chars in scientific form gives the
// shortest round-trip digits ("d.ddde+XX"); they are then laid out again.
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
    char sci[48];
    const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific);
    const char* end = res.ptr;
    // Significant digits: the first one, then those after the point, up to 'e'.
    char digits[40];
    int k = 0;
    const char* q = sci;
    for (; q < end && *q != 'e'; ++q) {
        if (*q != '.') digits[k++] = *q;
    }
    ++q;  // 'e'
    const bool exp_negative = *q == '-';
    ++q;  // sign, always written by to_chars
    int exp10 = 0;
    for (; q < end; ++q) exp10 = exp10 * 10 + (*q - '0');
    if (exp_negative) exp10 = -exp10;
    char buf[64];
    out.append(buf, layout_digits(buf, negative, digits, k, exp10));
}

}  // namespace

void append_double(std::string& out, double value) { append_real(out, value); }
void append_float(std::string& out, float value) { append_real(out, value); }

void append_int(std::string& out, std::int64_t value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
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
