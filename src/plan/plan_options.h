#pragma once
// The settings of the material plan and the build book, as typed and as
// parsed: board lengths, saw kerf, trim per board end, sheet size, gap
// between panels, paper and which panels get full-size templates.

#include <cstddef>
#include <array>
#include <string>
#include <vector>

namespace sarvel {

// As typed (the batch command's options, the window's controls).
struct PlanOptions {
    std::string paper = "A4";               // A4, A3 or Letter
    std::string stock = "2400,3000,3600";   // board lengths, millimetres, comma separated
    std::string kerf = "3";                 // millimetres
    std::string sheet = "1220x2440";        // width x height, millimetres
    std::string gap = "3";                  // millimetres
    std::string trim = "10";                // millimetres cut off each end of a board
    std::string templates = "auto";         // auto, all or none

    friend bool operator==(const PlanOptions&, const PlanOptions&) = default;
};

enum class Paper { a4, a3, letter };
// The paper's words, in Paper order (what --paper and the window offer).
inline constexpr std::array<const char*, 3> PAPER_WORDS = {"A4", "A3", "Letter"};

// Which panel parts the book draws as full-size templates: those whose
// tiles take few pages (the rest get a page of dimensions to mark them by),
// every one, or none.
enum class Templates { automatic, all, none };
// The templates' words, in Templates order (what --templates and the window offer).
inline constexpr std::array<const char*, 3> TEMPLATE_WORDS = {"auto", "all", "none"};

// What a workshop handles: the limits the parsed values are held to.
inline constexpr double MAX_STOCK_MM = 12000.0;   // longest board
inline constexpr double MIN_STOCK_MM = 100.0;     // shortest board
inline constexpr std::size_t MAX_STOCK_LENGTHS = 20;
inline constexpr double MAX_SHEET_MM = 10000.0;   // longest sheet side
inline constexpr double MIN_SHEET_MM = 100.0;     // shortest sheet side
inline constexpr double MAX_KERF_MM = 20.0;
inline constexpr double MAX_GAP_MM = 200.0;
inline constexpr double MAX_TRIM_MM = 500.0;

struct PlanSettings {
    Paper paper = Paper::a4;
    std::vector<double> stock_mm{2400.0, 3000.0, 3600.0};
    double kerf_mm = 3.0;
    double sheet_width_mm = 1220.0, sheet_height_mm = 2440.0;
    double gap_mm = 3.0;
    double trim_mm = 10.0;
    Templates templates = Templates::automatic;
};

// Takes the typed options; gives the settings. Throws std::invalid_argument
// whose text starts with the option (--paper, --stock, --kerf, --sheet,
// --gap, --trim, --templates) and a colon for the first that does not parse:
// an unknown paper or templates word, a length that is not a finite number
// within the limits above (a board shorter than the limit is refused rather
// than read, as "2400,5" meant for 2400.5 would be), an empty or repeated
// length, more than MAX_STOCK_LENGTHS lengths, a kerf, gap or trim that is
// not finite, 0 or more and within its limit, and a trim that leaves nothing
// of the shortest board.
PlanSettings parse_plan_options(const PlanOptions& options);

// The paper's name as typed in the options ("A4", "A3", "Letter").
const char* paper_name(Paper paper);

}  // namespace sarvel
