/*
 * Turns the typed option texts into checked numbers and enum values, stopping at the first fault
 * with an exception that names the option. parse_plan_options calls the readers in a fixed order.
 * Lengths pass through millimetres, which holds them to an upper limit, and the board and sheet
 * readers then add their lower limits. The trim is compared with the shortest board once both are
 * known.
 */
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

// The limit as text in whole millimetres.
std::string limit_text(double mm) { return std::to_string(static_cast<long long>(mm)) + " mm"; }

// A real in millimetres: positive, or 0 or more, and at most the limit.
double millimetres(const char* option, std::string_view text, bool positive, double most) {
    // The handler throws for every kind of fault, so only a number within the bounds is returned.
    // Whatever is neither unreadable nor too large falls to the last throw, whose words depend on
    // whether 0 is allowed.
    return parse_real_field(text, RealBounds{0.0, most, positive}, [&](const RealFault& f) {
        if (f.kind == RealFault::Kind::not_a_real) throw option_error(option, f.reason);
        if (f.kind == RealFault::Kind::too_large) {
            throw option_error(option, "najviše " + limit_text(most) + ", a ne '" + std::string(trim(text)) + "'");
        }
        throw option_error(option, std::string(positive ? "mora biti pozitivan konačan broj milimetara"
                                                        : "mora biti konačan broj milimetara veći ili jednak nuli") +
                                       ": '" + std::string(text) + "'");
    });
}

std::vector<double> stock_lengths(const std::string& text) {
    std::vector<double> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // At the last item comma is npos, and npos - start still exceeds what is left, so substr
        // takes the rest. A trailing comma leaves an empty item, which is parsed like the others.
        const std::string_view item = std::string_view(text).substr(start, comma - start);
        const double v = millimetres("--stock", item, true, MAX_STOCK_MM);
        if (v < MIN_STOCK_MM) {
            throw option_error("--stock", "daska od '" + std::string(trim(item)) + "' mm je kraća od " +
                                              limit_text(MIN_STOCK_MM) +
                                              " (dužine se odvajaju zarezom, decimale tačkom: 2400.5)");
        }
        // Compared as numbers, not as text: "2400,2400.0" is a repeat.
        if (std::find(out.begin(), out.end(), v) != out.end()) {
            throw option_error("--stock", "dužina se ponavlja: '" + std::string(trim(item)) + "'");
        }
        out.push_back(v);
        // Tested after the push, so exactly MAX_STOCK_LENGTHS lengths pass and the next one
        // throws.
        if (out.size() > MAX_STOCK_LENGTHS) {
            throw option_error("--stock", "najviše " + std::to_string(MAX_STOCK_LENGTHS) + " dužina dasaka");
        }
        // The end is looked at only after an item was stored, so the list is never empty;
        // parse_plan_options relies on this when it takes the shortest board.
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

void sheet_size(const std::string& text, PlanSettings& s) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) throw option_error("--sheet", "očekuje se ŠIRINAxVISINA u milimetrima: '" + text + "'");
    s.sheet_width_mm = millimetres("--sheet", std::string_view(text).substr(0, x), true, MAX_SHEET_MM);
    s.sheet_height_mm = millimetres("--sheet", std::string_view(text).substr(x + 1), true, MAX_SHEET_MM);
    if (std::min(s.sheet_width_mm, s.sheet_height_mm) < MIN_SHEET_MM) {
        throw option_error("--sheet", "stranica ploče je kraća od " + limit_text(MIN_SHEET_MM) + ": '" + text + "'");
    }
}

Templates templates_choice(const std::string& text) {
    const std::string_view t = trim(text);
    for (std::size_t i = 0; i < TEMPLATE_WORDS.size(); ++i) {
        // The index is the enum value: "all" at 1 becomes Templates::all. The words and the
        // enumerators must keep the same order.
        if (t == TEMPLATE_WORDS[i]) return static_cast<Templates>(i);
    }
    throw option_error("--templates", "auto, all ili none, a ne '" + text + "'");
}

}  // namespace

const char* paper_name(Paper paper) {
    const auto i = static_cast<std::size_t>(paper);
    // A value outside the table gives the first word, "A4", instead of reading past the array.
    return i < PAPER_WORDS.size() ? PAPER_WORDS[i] : PAPER_WORDS[0];
}

PlanSettings parse_plan_options(const PlanOptions& options) {
    PlanSettings s;
    const std::string_view paper = trim(options.paper);
    // The string_view makes this compare characters, not pointers. Case counts, so "a4" is
    // refused.
    const auto word = std::find(PAPER_WORDS.begin(), PAPER_WORDS.end(), paper);
    if (word == PAPER_WORDS.end()) throw option_error("--paper", "A4, A3 ili Letter, a ne '" + options.paper + "'");
    s.paper = static_cast<Paper>(word - PAPER_WORDS.begin());
    s.stock_mm = stock_lengths(options.stock);
    s.kerf_mm = millimetres("--kerf", options.kerf, false, MAX_KERF_MM);
    sheet_size(options.sheet, s);
    s.gap_mm = millimetres("--gap", options.gap, false, MAX_GAP_MM);
    s.trim_mm = millimetres("--trim", options.trim, false, MAX_TRIM_MM);
    const double shortest = *std::min_element(s.stock_mm.begin(), s.stock_mm.end());
    // The trim comes off both ends: 50 mm on a 100 mm board leaves nothing and is refused, while
    // 49 mm leaves 2 mm.
    if (2.0 * s.trim_mm >= shortest) {
        throw option_error("--trim", "obrez 2 × '" + std::string(trim(options.trim)) +
                                         "' mm ne ostavlja ništa od najkraće daske (" + limit_text(shortest) + ")");
    }
    s.templates = templates_choice(options.templates);
    return s;
}

}  // namespace sarvel
