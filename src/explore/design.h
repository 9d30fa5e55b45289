#pragma once
// One design of a sweep evaluated in memory: the stages of a run up to the
// triangle types and the fabrication pack, without writing any file, giving
// the figures a designer compares designs by.

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "run/form.h"
#include "run/processing_run.h"
#include "common/stop.h"

namespace sarvel {

// The figures of a design, in table column order.
enum class Figure : std::size_t {
    triangles,        // triangles of the surface
    triangle_types,   // types as the type report counts them
    struts,           // distinct struts
    strut_kinds,      // at the length tolerance
    connectors,       // connectors (vertices with a strut)
    connector_kinds,  // at the angle tolerance
    smallest_angle,   // smallest triangle angle, degrees
    shortest_strut,   // metres
    longest_strut,    // metres
    height,           // highest connector above the cutting plane, metres
    footprint_x,      // extent of the connectors along X, metres
    footprint_y,      // extent of the connectors along Y, metres
    utilisation,      // largest strut utilisation of the structural check (not a number without it)
    buckling_factor,  // its buckling factor λ (infinite when nothing buckles)
    mass,             // mass of the struts, kilograms
    stability_limit,  // Λ of the nonlinear stability check (not a number without it)
};
inline constexpr std::size_t FIGURE_COUNT = 16;

// Column names of the figures in the sweep table, in Figure order.
inline constexpr std::array<const char*, FIGURE_COUNT> FIGURE_COLUMNS = {
    "trouglovi",     "tipovi_trouglova", "stapovi",      "vrste_stapova", "cvorovi",  "vrste_cvorova",
    "najmanji_ugao", "najkraci_stap",    "najduzi_stap", "visina",        "otisak_x", "otisak_y",
    "iskoriscenost", "lambda",           "masa_kg",      "Lambda_stabilnost"};

// True for the figures that count something (written as whole numbers).
inline constexpr bool is_count(Figure f) { return f <= Figure::connector_kinds; }

// True for the figures of the structural check, given only when it is asked for.
inline constexpr bool is_structural(Figure f) { return f >= Figure::utilisation; }

// The figure a table holds only when the nonlinear stability check is asked
// for: its column is left out of a table without it.
inline constexpr bool is_stability(Figure f) { return f == Figure::stability_limit; }

// A design's figures (counts held exactly as doubles); a real that cannot be
// given (no struts, no structural check) is not a number.
struct DesignFigures {
    std::array<double, FIGURE_COUNT> values{};
    double operator[](Figure f) const { return values[static_cast<std::size_t>(f)]; }
    double& operator[](Figure f) { return values[static_cast<std::size_t>(f)]; }
    // Equal values, two figures that are not numbers counting as equal.
    friend bool operator==(const DesignFigures& a, const DesignFigures& b) {
        for (std::size_t i = 0; i < FIGURE_COUNT; ++i) {
            if (a.values[i] != b.values[i] && !(a.values[i] != a.values[i] && b.values[i] != b.values[i])) return false;
        }
        return true;
    }
};

// What evaluating a design gave: its figures, or the failure text of the run
// with the same values (ok false).
struct DesignOutcome {
    bool ok = false;
    std::string failure;
    DesignFigures figures;
};

// Takes a form (its extras' tolerances are read as when the fabrication pack
// is asked for) and a stop flag or none. Parses the form, checks the lattice
// fits in memory, builds the spirals, their intersections and the wireframe
// above the cut, computes the surface and groups its float triangles into
// types, then builds the fabrication pack and its summary: the figures equal
// those the run with the same form writes (its type report, its fabrication
// summary). With the structural check on the form, the check runs in memory
// too and gives the structural figures; without it they are not numbers.
// With the nonlinear stability check on the form, its six paths are traced
// too (no search over the hubs' stiffness) and give Λ. A
// failure (supports that do not hold the dome among them), or a surface without a triangle, gives ok false and the
// failure's text. Throws RunStopped when the flag is set.
DesignOutcome evaluate_design(const FormSnapshot& form, const StopFlag* stop = nullptr);

// Takes a form; gives what a view needs to show its dome, computed in memory
// as evaluate_design computes it: the parameters, the surface and the
// analysis (triangles and their types); no file is written and written_files
// stays empty. Throws what the run's stages throw (std::invalid_argument for
// a surface without a triangle), RunStopped when the flag is set.
std::shared_ptr<const RunResult> design_preview(const FormSnapshot& form, const StopFlag* stop = nullptr);

}  // namespace sarvel
