// The shortest decimal form reads back to the same value: every double
// written by the number formatting and read by parse_real gives the same bits,
// and every float written reads back as the same float with strtof (any
// not-a-number reads as one).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/number_format.h"
#include "common/number_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        const double back = sarvel::parse_real(sarvel::format_double(value));
        if (std::isnan(value) ? !std::isnan(back) : std::memcmp(&value, &back, sizeof value) != 0) std::abort();
    }
    if (size >= sizeof(float)) {
        float value;
        std::memcpy(&value, data + size - sizeof value, sizeof value);
        const float back = std::strtof(sarvel::format_float(value).c_str(), nullptr);
        if (std::isnan(value) ? !std::isnan(back) : std::memcmp(&value, &back, sizeof value) != 0) std::abort();
    }
    return 0;
}
