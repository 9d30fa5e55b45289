// The book's options: any seven texts (the input split at line feeds: paper,
// stock, kerf, sheet, gap, trim, templates) either parse or fail with
// std::invalid_argument naming the option. Parsed values stay within the
// workshop's limits: 1 to 20 distinct board lengths, each within its bounds
// and longer than both trims, a kerf, gap and trim from 0 to their limits,
// and sheet sides within theirs.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "plan/plan_options.h"

namespace {

bool within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

void check(const sarvel::PlanSettings& s) {
    using namespace sarvel;
    if (s.stock_mm.empty() || s.stock_mm.size() > MAX_STOCK_LENGTHS) std::abort();
    for (std::size_t i = 0; i < s.stock_mm.size(); ++i) {
        if (!within(s.stock_mm[i], MIN_STOCK_MM, MAX_STOCK_MM) || 2.0 * s.trim_mm >= s.stock_mm[i]) std::abort();
        for (std::size_t j = 0; j < i; ++j) {
            if (s.stock_mm[j] == s.stock_mm[i]) std::abort();
        }
    }
    if (!within(s.kerf_mm, 0.0, MAX_KERF_MM) || !within(s.gap_mm, 0.0, MAX_GAP_MM) ||
        !within(s.trim_mm, 0.0, MAX_TRIM_MM)) {
        std::abort();
    }
    if (!within(s.sheet_width_mm, MIN_SHEET_MM, MAX_SHEET_MM) || !within(s.sheet_height_mm, MIN_SHEET_MM, MAX_SHEET_MM)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    sarvel::PlanOptions options;
    std::string* fields[] = {&options.paper, &options.stock, &options.kerf, &options.sheet,
                             &options.gap,   &options.trim,  &options.templates};
    std::size_t start = 0;
    for (std::string* field : fields) {
        if (start > input.size()) break;
        const std::size_t end = std::min(input.find('\n', start), input.size());
        *field = input.substr(start, end - start);
        start = end + 1;
    }
    try {
        check(sarvel::parse_plan_options(options));
    } catch (const std::invalid_argument& e) {
        const std::string what = e.what();
        if (what.rfind("--", 0) != 0 || what.find(": ") == std::string::npos) std::abort();
    }
    return 0;
}
