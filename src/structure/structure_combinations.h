#pragma once
// The combinations of the load cases: ultimate (for strength and stability),
// characteristic and quasi-permanent (for deflection), built from a table of
// rules.

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "common/point3.h"
#include "structure/structure_loads.h"

namespace sarvel {

enum class LimitState { ultimate, characteristic, quasi_permanent };

// Which snow a rule takes: none, the undrifted and every drifted case, or
// the drifted case of the wind's direction only.
enum class SnowTaken { none, any, drifted };

// One rule: the factors on G, on snow and on wind. With snow and wind both
// taken, a drifted case goes with the wind of its own direction and the
// undrifted case with every wind direction.
struct CombinationRule {
    LimitState state;
    double permanent;
    SnowTaken snow_taken;
    double snow;
    double wind;
};

// Partial factors 1.35 (G unfavourable), 1.0 (G favourable), 1.5 (snow,
// wind); ψ0 0.5 for snow and 0.6 for wind; ψ2 0 for both.
inline constexpr std::array<CombinationRule, 9> COMBINATION_RULES = {{
    {LimitState::ultimate, 1.35, SnowTaken::any, 1.5, 0.0},
    {LimitState::ultimate, 1.35, SnowTaken::any, 1.5, 0.9},
    {LimitState::ultimate, 1.35, SnowTaken::drifted, 0.75, 1.5},
    {LimitState::ultimate, 1.0, SnowTaken::none, 0.0, 1.5},
    {LimitState::characteristic, 1.0, SnowTaken::any, 1.0, 0.0},
    {LimitState::characteristic, 1.0, SnowTaken::any, 1.0, 0.6},
    {LimitState::characteristic, 1.0, SnowTaken::drifted, 0.5, 1.0},
    {LimitState::characteristic, 1.0, SnowTaken::none, 0.0, 1.0},
    {LimitState::quasi_permanent, 1.0, SnowTaken::none, 0.0, 0.0},
}};

// A combination: its name (its terms written out, as "1.35G+1.5Su45+0.9W45";
// a factor of 1 is left out), its limit state and its terms (case index,
// factor).
struct Combination {
    std::string name;
    LimitState state = LimitState::ultimate;
    std::vector<std::pair<std::size_t, double>> terms;
};

// Takes the cases (as structure_cases gives them: G first, then S, Suθ, Wθ);
// gives every combination of COMBINATION_RULES in the table's order, each
// rule's in the order of the cases. Throws std::invalid_argument when G is
// not the first case.
std::vector<Combination> structure_combinations(const std::vector<LoadCase>& cases);

// Takes the cases and a combination; gives its force at every connector,
// Σ factor·case.
std::vector<Point3> combination_loads(const std::vector<LoadCase>& cases, const Combination& combination);

// Takes a limit state; gives its name in the files: "nosivost",
// "karakteristicna", "kvazistalna".
std::string limit_state_name(LimitState state);

}  // namespace sarvel
