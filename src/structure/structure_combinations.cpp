/*
 * Expands each combination rule into concrete combinations of the load cases at hand and adds up
 * their forces. A combination holds indices into the case list, so it is valid only with the list
 * it was made from. The permanent case must come first, because every combination starts with
 * index 0.
 */
#include "structure/structure_combinations.h"

#include <charconv>
#include <stdexcept>

namespace sarvel {
namespace {

std::string factor_text(double f) {
    // A factor of 1 is left out of the name: factors 1.35 and 1 on cases G and W give 1.35G+W.
    if (f == 1.0) return "";
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, f);
    return std::string(buffer, r.ptr);
}

Combination make(const std::vector<LoadCase>& cases, LimitState state,
                 std::vector<std::pair<std::size_t, double>> terms) {
    Combination c;
    c.state = state;
    for (const auto& [index, factor] : terms) {
        if (!c.name.empty()) c.name.push_back('+');
        c.name += factor_text(factor);
        c.name += cases[index].name;
    }
    // Moved only after the loop above has read the terms for the name.
    c.terms = std::move(terms);
    return c;
}

void expand(const std::vector<LoadCase>& cases, const CombinationRule& rule, std::vector<Combination>& out) {
    const std::pair<std::size_t, double> g{0, rule.permanent};
    std::vector<std::size_t> snows, winds;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CaseKind k = cases[i].kind;
        if (k == CaseKind::wind) winds.push_back(i);
        // Drifted snow is a candidate under any rule that takes snow, uniform snow only under
        // SnowTaken::any.
        if (k == CaseKind::drifted_snow || (k == CaseKind::snow && rule.snow_taken == SnowTaken::any)) {
            snows.push_back(i);
        }
    }
    if (rule.snow_taken == SnowTaken::none) snows.clear();
    if (rule.wind == 0.0) winds.clear();
    if (snows.empty() && winds.empty()) {
        out.push_back(make(cases, rule.state, {g}));
        return;
    }
    // With one kind of variable load left, each of its cases stands alone beside the permanent
    // one.
    if (winds.empty() || snows.empty()) {
        const double f = winds.empty() ? rule.snow : rule.wind;
        for (const std::size_t i : winds.empty() ? snows : winds) out.push_back(make(cases, rule.state, {g, {i, f}}));
        return;
    }
    for (const std::size_t s : snows) {
        for (const std::size_t w : winds) {
            // Drifted snow goes only with wind of its own direction, uniform snow with every wind.
            // One uniform case, four drifts and four winds in matching directions give 4 + 4 = 8
            // combinations.
            if (cases[s].kind == CaseKind::drifted_snow && cases[s].direction != cases[w].direction) continue;
            out.push_back(make(cases, rule.state, {g, {s, rule.snow}, {w, rule.wind}}));
        }
    }
}

}  // namespace

std::vector<Combination> structure_combinations(const std::vector<LoadCase>& cases) {
    if (cases.empty() || cases.front().kind != CaseKind::permanent) {
        throw std::invalid_argument("prvi slučaj opterećenja mora biti G");
    }
    std::vector<Combination> out;
    for (const CombinationRule& rule : COMBINATION_RULES) expand(cases, rule, out);
    return out;
}

std::vector<Point3> combination_loads(const std::vector<LoadCase>& cases, const Combination& combination) {
    std::vector<Point3> out(cases.empty() ? 0 : cases.front().forces.size());
    for (const auto& [index, factor] : combination.terms) {
        // An index outside the list throws std::out_of_range; each case must hold as many forces
        // as the first.
        const std::vector<Point3>& f = cases.at(index).forces;
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = out[i] + factor * f[i];
    }
    return out;
}

std::string limit_state_name(LimitState state) {
    return state == LimitState::ultimate ? "nosivost"
           : state == LimitState::characteristic ? "karakteristicna"
                                                 : "kvazistalna";
}

}  // namespace sarvel
