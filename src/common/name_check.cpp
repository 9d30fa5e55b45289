/*
 * Walks byte strings one UTF-8 sequence at a time to reject unusable output names, find the first
 * invalid byte or make text printable. The public functions share utf8_length, whose 0 means
 * invalid, so each handles 0 before advancing; adding it would loop forever.
 */
#include "common/name_check.h"

#include <cstdint>

namespace sarvel {
namespace {

// The length of the valid UTF-8 sequence starting at text[at], 0 when the
// bytes there are not one (overlong forms, surrogates and values past
// U+10FFFF included).
std::size_t utf8_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t low = 0, high = 0;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, low = 0x80, high = 0xBF;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte alone decides these cases: E0 80 would begin an overlong form, ED A0 a
        // surrogate. Likewise F0 needs at least 90, and F4 at most 8F, which ends at U+10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Must precede the reads below: a sequence cut short by the end of text counts as invalid.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

bool is_control(std::uint8_t c) { return c < 0x20 || c == 0x7F; }

std::string hex_byte(std::uint8_t c) {
    constexpr char digits[] = "0123456789abcdef";
    return std::string("\\x") + digits[c >> 4] + digits[c & 15];
}

}  // namespace

std::optional<std::string> output_name_fault(std::string_view path, std::size_t longest_suffix) {
    for (std::size_t i = 0; i < path.size();) {
        const auto c = static_cast<std::uint8_t>(path[i]);
        // Positions in the messages count bytes from 1, so a tab in "a\tb" is reported at 2.
        if (c == 0) return "naziv sadrži bajt NUL (\\x00) na mestu " + std::to_string(i + 1);
        if (is_control(c)) return "naziv sadrži kontrolni znak " + hex_byte(c) + " na mestu " + std::to_string(i + 1);
        const std::size_t length = utf8_length(path, i);
        if (length == 0) return "naziv nije ispravan UTF-8 tekst (bajt " + hex_byte(c) + " na mestu " + std::to_string(i + 1) + ")";
        i += length;
    }
    const std::size_t slash = path.find_last_of('/');
    // Only the part after the last slash counts: "out/a.csv" gives 9 - 4 = 5 bytes.
    const std::size_t name = path.size() - (slash == std::string_view::npos ? 0 : slash + 1);
    if (name + longest_suffix > MOST_NAME_BYTES) {
        return "ime fajla ima " + std::to_string(name) + " bajtova, a sa najdužim nastavkom izlaza (" +
               std::to_string(longest_suffix) + ") sme najviše " + std::to_string(MOST_NAME_BYTES);
    }
    return std::nullopt;
}

std::optional<std::size_t> invalid_utf8_at(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8_length(bytes, i);
        if (length == 0) return i;
        i += length;
    }
    return std::nullopt;
}

std::string printable_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<std::uint8_t>(bytes[i]);
        const std::size_t length = utf8_length(bytes, i);
        if (length == 0 || is_control(c)) {
            // Skips one byte only, so valid text after a bad lead survives: C3 41 becomes "\xc3A".
            // Line feeds are escaped too, which keeps the result on one line.
            out += hex_byte(c);
            ++i;
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace sarvel
