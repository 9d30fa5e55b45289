/*
 * Formats reals with std::to_chars, which ignores the locale, in a stack buffer; not-a-number and
 * the infinities are spelled out beforehand, and fixed_text is append_fixed on a new string.
 */
#include "fabrication/fixed_decimals.h"

#include <array>
#include <charconv>
#include <cmath>

namespace sarvel {

void append_fixed(std::string& out, double value, int decimals) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0.0 ? "inf" : "-inf";
        return;
    }
    // 309 digits before the point at most, a sign, a point and the decimals.
    std::array<char, 340> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                      decimals);
    std::string text(buffer.data(), result.ptr);
    // With one decimal, -0.04 comes out as "-0.0"; nothing but minus, zeros and point is left, so
    // the sign goes.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    out += text;
}

std::string fixed_text(double value, int decimals) {
    std::string out;
    append_fixed(out, value, decimals);
    return out;
}

}  // namespace sarvel
