// Number reading against the C library: every text that parse_real accepts
// reads as strtod reads it (to the bit, sign of zero included), and every
// text that parse_int accepts as strtoll reads it, without overflow.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/number_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // strtod and strtoll stop at a zero byte; the readers see it as a character.
    const std::string trimmed(sarvel::trim(text));
    try {
        const double value = sarvel::parse_real(text);
        const double expected = std::strtod(trimmed.c_str(), nullptr);
        if (std::isnan(expected) ? !std::isnan(value) : std::memcmp(&value, &expected, sizeof value) != 0) {
            std::abort();
        }
    } catch (const sarvel::NumberError&) {
    }
    try {
        const std::int64_t value = sarvel::parse_int(text);
        errno = 0;
        const long long expected = std::strtoll(trimmed.c_str(), nullptr, 10);
        if (errno != 0 || value != expected) std::abort();
    } catch (const sarvel::NumberError&) {
    }
    return 0;
}
