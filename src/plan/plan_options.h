#pragma once
// The settings of the material plan and the build book, as typed and as
// parsed: board lengths, saw kerf, sheet size, gap between panels, paper.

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

    friend bool operator==(const PlanOptions&, const PlanOptions&) = default;
};

enum class Paper { a4, a3, letter };

struct PlanSettings {
    Paper paper = Paper::a4;
    std::vector<double> stock_mm{2400.0, 3000.0, 3600.0};
    double kerf_mm = 3.0;
    double sheet_width_mm = 1220.0, sheet_height_mm = 2440.0;
    double gap_mm = 3.0;
};

// Takes the typed options; gives the settings. Throws std::invalid_argument
// whose text starts with the option (--paper, --stock, --kerf, --sheet,
// --gap) and a colon for the first that does not parse: an unknown paper, a
// length that is not a finite positive number, an empty or repeated length,
// a kerf or gap that is not finite and 0 or more.
PlanSettings parse_plan_options(const PlanOptions& options);

// The paper's name as typed in the options ("A4", "A3", "Letter").
const char* paper_name(Paper paper);

}  // namespace sarvel
