#include "plan/plan_options.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/number_parse.h"

namespace sarvel {
namespace {

std::invalid_argument option_error(const char* option, const std::string& what) {
    return std::invalid_argument(std::string(option) + ": " + what);
}

// A real in millimetres; positive, or 0 or more.
double millimetres(const char* option, std::string_view text, bool positive) {
    double value = 0.0;
    try {
        value = parse_real(text);
    } catch (const NumberError& e) {
        throw option_error(option, e.what());
    }
    if (!std::isfinite(value) || value < 0.0 || (positive && value == 0.0)) {
        throw option_error(option, std::string(positive ? "mora biti pozitivan konačan broj milimetara"
                                                        : "mora biti konačan broj milimetara veći ili jednak nuli") +
                                       ": '" + std::string(text) + "'");
    }
    return value;
}

std::vector<double> stock_lengths(const std::string& text) {
    std::vector<double> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item = std::string_view(text).substr(start, comma - start);
        const double v = millimetres("--stock", item, true);
        if (std::find(out.begin(), out.end(), v) != out.end()) {
            throw option_error("--stock", "dužina se ponavlja: '" + std::string(trim(item)) + "'");
        }
        out.push_back(v);
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

void sheet_size(const std::string& text, PlanSettings& s) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) throw option_error("--sheet", "očekuje se ŠIRINAxVISINA u milimetrima: '" + text + "'");
    s.sheet_width_mm = millimetres("--sheet", std::string_view(text).substr(0, x), true);
    s.sheet_height_mm = millimetres("--sheet", std::string_view(text).substr(x + 1), true);
}

}  // namespace

const char* paper_name(Paper paper) {
    switch (paper) {
        case Paper::a3: return "A3";
        case Paper::letter: return "Letter";
        default: return "A4";
    }
}

PlanSettings parse_plan_options(const PlanOptions& options) {
    PlanSettings s;
    const std::string_view paper = trim(options.paper);
    if (paper == "A4") s.paper = Paper::a4;
    else if (paper == "A3") s.paper = Paper::a3;
    else if (paper == "Letter") s.paper = Paper::letter;
    else throw option_error("--paper", "A4, A3 ili Letter, a ne '" + options.paper + "'");
    s.stock_mm = stock_lengths(options.stock);
    s.kerf_mm = millimetres("--kerf", options.kerf, false);
    sheet_size(options.sheet, s);
    s.gap_mm = millimetres("--gap", options.gap, false);
    return s;
}

}  // namespace sarvel
