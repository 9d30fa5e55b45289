#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace sarvel {
namespace {

// Writes sign, digit string and decimal exponent in the positional or exponent form.
// digits holds the significant digits without a point; exp10 is the exponent of
// the first digit (value = d.ddd * 10^exp10).
void append_digits(std::string& out, bool negative, std::string_view digits, int exp10) {
    if (negative) out.push_back('-');
    const int k = static_cast<int>(digits.size());
    if (exp10 >= -4 && exp10 < 16) {
        if (exp10 >= 0) {
            if (k <= exp10 + 1) {
                out.append(digits);
                out.append(static_cast<std::size_t>(exp10 + 1 - k), '0');
                out.append(".0");
            } else {
                out.append(digits.substr(0, static_cast<std::size_t>(exp10 + 1)));
                out.push_back('.');
                out.append(digits.substr(static_cast<std::size_t>(exp10 + 1)));
            }
        } else {
            out.append("0.");
            out.append(static_cast<std::size_t>(-exp10 - 1), '0');
            out.append(digits);
        }
        return;
    }
    out.push_back(digits[0]);
    if (k > 1) {
        out.push_back('.');
        out.append(digits.substr(1));
    }
    out.push_back('e');
    out.push_back(exp10 < 0 ? '-' : '+');
    const int magnitude = std::abs(exp10);
    if (magnitude < 10) out.push_back('0');
    append_int(out, magnitude);
}

// Shared path for float and double: std::to_chars in scientific form gives the
// shortest round-trip digits; they are then laid out by append_digits.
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
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e_pos = text.find('e');
    char digits[40];
    std::size_t k = 0;
    for (std::size_t i = 0; i < e_pos; ++i) {
        if (text[i] != '.') digits[k++] = text[i];
    }
    int exp10 = 0;
    const char* exp_begin = text.data() + e_pos + 1;
    if (*exp_begin == '+') ++exp_begin;
    std::from_chars(exp_begin, text.data() + text.size(), exp10);
    append_digits(out, negative, std::string_view(digits, k), exp10);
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
