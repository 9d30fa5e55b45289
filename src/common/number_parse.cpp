/*
 * Turns text into 64-bit whole numbers and doubles, accepting a value only when the whole trimmed
 * text fits the syntax. Both readers trim, take off one optional sign and work on the unsigned
 * rest, applying the sign at the end. Refusals go through one helper that throws NumberError
 * quoting the text as the caller passed it, outer white space included. The bounded reader is
 * built on the real reader and hands each refusal to the caller's handler as a RealFault. Nothing
 * is kept between calls.
 */
#include "common/number_parse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace sarvel {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only text is lowered, so word must already be in lower case.
bool equals_word(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lower(text[i]) != word[i]) return false;
    }
    return true;
}

[[noreturn]] void fail(const char* what, std::string_view text) {
    throw NumberError(std::string(what) + ": '" + std::string(text) + "'");
}

// Decimal exponent of the first non-zero digit of a syntactically valid real
// without sign (digits, optional point, optional exponent). Used to tell
// overflow from underflow when from_chars reports the value out of range.
// The written exponent saturates at +-10^17, far beyond any digit count a text
// in memory can have, so the sum keeps its sign for exponents of any length.
std::int64_t leading_exponent(std::string_view body) {
    constexpr std::int64_t saturated = 100'000'000'000'000'000;
    std::int64_t int_digits = 0;
    std::int64_t digit_index = 0;
    std::int64_t first_index = -1;
    bool seen_point = false;
    std::size_t i = 0;
    for (; i < body.size() && body[i] != 'e' && body[i] != 'E'; ++i) {
        if (body[i] == '.') {
            seen_point = true;
            continue;
        }
        if (!seen_point) ++int_digits;
        if (first_index < 0 && body[i] != '0') first_index = digit_index;
        ++digit_index;
    }
    // With no non-zero digit there is no leading exponent; 0 makes parse_real choose zero, not
    // infinity.
    if (first_index < 0) return 0;
    std::int64_t exp_part = 0;
    if (i < body.size()) {
        std::size_t k = i + 1;
        bool neg = false;
        if (k < body.size() && (body[k] == '+' || body[k] == '-')) neg = body[k++] == '-';
        for (; k < body.size(); ++k) exp_part = std::min(saturated, exp_part * 10 + (body[k] - '0'));
        if (neg) exp_part = -exp_part;
    }
    // For "0.001e5" int_digits is 1, first_index 3 and exp_part 5, giving 1 - 1 - 3 + 5 = 2, as
    // the value is 10^2.
    return int_digits - 1 - first_index + exp_part;
}

}  // namespace

// The result is a view into text's own storage, so it must not outlive it. Text of white space
// alone gives an empty view.
std::string_view trim(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && is_space(text[b])) ++b;
    while (e > b && is_space(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::int64_t parse_int(std::string_view text) {
    const std::string_view t = trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    const std::string_view digits = t.substr(i);
    if (digits.empty()) fail("nije ceo broj", text);
    // Checked to the end before accumulating, so a long number with a stray letter is reported as
    // not whole rather than too large.
    for (char c : digits) {
        if (!is_digit(c)) fail("nije ceo broj", text);
    }
    // Accumulate as a negative value so that the most negative 64-bit value fits.
    std::int64_t value = 0;
    for (char c : digits) {
        const int d = c - '0';
        // Division truncates toward zero, so this holds exactly when value * 10 - d would pass the
        // minimum. At value -922337203685477580, d = 8 is accepted and gives the minimum, while d
        // = 9 is refused.
        if (value < (std::numeric_limits<std::int64_t>::min() + d) / 10) fail("ceo broj je prevelik", text);
        value = value * 10 - d;
    }
    if (!negative) {
        // 9223372036854775808 without a minus reaches this point, and negating it would overflow.
        if (value == std::numeric_limits<std::int64_t>::min()) fail("ceo broj je prevelik", text);
        value = -value;
    }
    return value;
}

double parse_real(std::string_view text) {
    const std::string_view t = trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    const std::string_view body = t.substr(i);

    if (equals_word(body, "nan")) return negative ? -std::numeric_limits<double>::quiet_NaN()
                                                  : std::numeric_limits<double>::quiet_NaN();
    if (equals_word(body, "inf") || equals_word(body, "infinity")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }

    // Syntax check: digits [. digits] | . digits, then optional exponent.
    std::size_t p = 0;
    std::size_t int_digits = 0;
    std::size_t frac_digits = 0;
    while (p < body.size() && is_digit(body[p])) ++p, ++int_digits;
    if (p < body.size() && body[p] == '.') {
        ++p;
        while (p < body.size() && is_digit(body[p])) ++p, ++frac_digits;
    }
    // Accepts "5." and ".5" but refuses a lone point, an empty text or a bare sign.
    if (int_digits + frac_digits == 0) fail("nije realan broj", text);
    if (p < body.size() && (body[p] == 'e' || body[p] == 'E')) {
        ++p;
        if (p < body.size() && (body[p] == '+' || body[p] == '-')) ++p;
        std::size_t exp_digits = 0;
        while (p < body.size() && is_digit(body[p])) ++p, ++exp_digits;
        if (exp_digits == 0) fail("nije realan broj", text);
    }
    // A decimal comma ends up here: "1,5" stops at p = 1.
    if (p != body.size()) fail("nije realan broj", text);

    double value = 0.0;
    // std::from_chars takes no leading plus, which is why the sign was removed first; it also
    // ignores the locale.
    const auto res = std::from_chars(body.data(), body.data() + body.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large for a double: infinity; too small: zero.
        value = leading_exponent(body) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
        fail("nije realan broj", text);
    }
    // Negating last keeps the sign of zero, so "-0" and a negative underflow give -0.0.
    return negative ? -value : value;
}

// The parameter fail hides the helper of the same name here, and it must leave by throwing.
double parse_real_field(std::string_view text, const RealBounds& bounds,
                        const std::function<void(const RealFault&)>& fail) {
    RealFault fault;
    try {
        fault.value = parse_real(text);
    } catch (const NumberError& e) {
        fault.reason = e.what();
        fail(fault);
        throw std::logic_error("parse_real_field: fail returned");
    }
    const double v = fault.value;
    // Must come before the bounds: comparisons with NaN are false, so NaN would otherwise be
    // returned as accepted.
    if (!std::isfinite(v)) {
        fault.kind = RealFault::Kind::not_finite;
    } else if (v < bounds.least || (bounds.least_excluded && v == bounds.least)) {
        fault.kind = RealFault::Kind::too_small;
    } else if (v > bounds.most) {
        fault.kind = RealFault::Kind::too_large;
    } else {
        return v;
    }
    fail(fault);
    throw std::logic_error("parse_real_field: fail returned");
}

}  // namespace sarvel
