/*
 * Turns the evaluated designs of a sweep into a ranked table and explains the ones its limits
 * dropped. Text keys become terms, and a term becomes one number where smaller is better, which
 * both the ranking sort and the Pareto points use. rank_designs splits the rows into failed,
 * dropped and ranked; mark_front then flags the ranked rows by position, and front_first needs
 * those flags to regroup them. broken_limits is the single test of the limits behind the ranking,
 * the miss texts and the summary line, so they agree on what is broken.
 */
#include "explore/ranking.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/number_format.h"
#include "explore/pareto.h"

namespace sarvel {
namespace {

double term_value(const RankTerm& term, const DesignFigures& figures) {
    double sum = 0.0;
    for (const Figure f : term.sum) sum += figures[f];
    // Negating turns larger-first into smaller-first; a sum that is not a number stays so, and
    // sorts last in both directions.
    return term.descending ? -sum : sum;
}

// a before b on this key: numbers ascending, a key that is not a number last.
int compare_key(double a, double b) {
    // Two such values compare equal (1 - 1 = 0), and one against a number gives 1 or -1. With
    // plain < they would equal every number, which is no valid order for the sort.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) - std::isnan(b);
    return a < b ? -1 : (b < a ? 1 : 0);
}

// v to three decimals, without trailing zeros ("2.63", "20", "inf").
std::string three_decimals(double v) {
    if (!std::isfinite(v)) return format_double(v);
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3).ptr;
    std::string text(buffer, end);
    while (text.back() == '0') text.pop_back();
    // The point stops the loop above, so "20.000" becomes "20." and then "20", never "2".
    if (text.back() == '.') text.pop_back();
    // A small negative such as -0.0004 rounds to "-0.000" and is stripped to "-0".
    if (text == "-0") text = "0";
    return text;
}

// v to three decimals when that reads back as v, else in full.
std::string short_text(double v) {
    const std::string text = three_decimals(v);
    // 2.5 stays "2.5", while 2.50001 also shortens to "2.5", reads back as another number and is
    // written in full.
    return std::strtod(text.c_str(), nullptr) == v ? text : format_double(v);
}

// Reads keys separated by ',' (see parse_rank); what names them in a failure.
RankOrder parse_keys(const std::string& text, const char* what) {
    RankOrder order;
    std::size_t start = 0;
    while (true) {
        // No further comma gives npos, which min turns into the end of the text. After a trailing
        // comma an empty key is still read, and its empty name is looked up like the others.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string key = text.substr(start, comma - start);
        RankTerm term;
        // The sign belongs to the whole key: "-a+b" ranks by the larger a + b, while "a+-b" looks
        // up a column called "-b".
        if (!key.empty() && key[0] == '-') {
            term.descending = true;
            key.erase(0, 1);
        }
        std::size_t at = 0;
        while (true) {
            const std::size_t plus = std::min(key.find('+', at), key.size());
            const std::string name = key.substr(at, plus - at);
            const auto column = std::find_if(FIGURE_COLUMNS.begin(), FIGURE_COLUMNS.end(),
                                             [&](const char* c) { return name == c; });
            if (column == FIGURE_COLUMNS.end()) {
                std::string known;
                for (const char* c : FIGURE_COLUMNS) known += (known.empty() ? "" : ", ") + std::string(c);
                throw SweepError(std::string(what) + " '" + text + "': nepoznata kolona '" + name + "' (poznate: " + known + ")");
            }
            // The position in FIGURE_COLUMNS is the Figure value, so the names and the enumerators
            // must keep the same order.
            term.sum.push_back(static_cast<Figure>(column - FIGURE_COLUMNS.begin()));
            if (plus == key.size()) break;
            at = plus + 1;
        }
        order.push_back(term);
        if (comma == text.size()) break;
        start = comma + 1;
    }
    return order;
}

}  // namespace

std::array<bool, LIMIT_COUNT> broken_limits(const DesignFigures& f, const Constraints& c) {
    std::array<bool, LIMIT_COUNT> broken{};
    for (std::size_t l = 0; l < LIMIT_COUNT; ++l) {
        const LimitRule& rule = LIMITS[l];
        const std::optional<double>& limit = c.*rule.limit;
        if (!limit) continue;
        // A comparison with a value that is not a number is false, so it breaks the limit.
        const double v = f[rule.figure];
        broken[l] = rule.lower_bound ? !(v >= *limit) : !(v <= *limit);
    }
    return broken;
}

std::string broken_constraint(const DesignFigures& f, const Constraints& c) {
    const std::array<bool, LIMIT_COUNT> broken = broken_limits(f, c);
    for (std::size_t l = 0; l < LIMIT_COUNT; ++l) {
        if (broken[l]) return LIMITS[l].option;
    }
    return {};
}

double relative_excess(const LimitRule& rule, double value, double limit) {
    if (std::isnan(value)) return std::numeric_limits<double>::infinity();
    // Positive when the limit is broken, whichever side it bounds: 2.52 against a maximum of 2.5
    // gives 0.02, and 0.02 / 2.5 = 0.008. Dividing by the limit's size makes misses comparable,
    // and the floor avoids dividing by a limit of zero.
    const double past = rule.lower_bound ? limit - value : value - limit;
    return past / std::max(std::fabs(limit), 1e-6);
}

std::string limit_excess(const DesignFigures& f, const Constraints& c) {
    const std::array<bool, LIMIT_COUNT> broken = broken_limits(f, c);
    std::string text;
    for (std::size_t l = 0; l < LIMIT_COUNT; ++l) {
        if (!broken[l]) continue;
        const LimitRule& rule = LIMITS[l];
        // Only a limit that is set can be broken, so the optional holds a value here.
        const std::string limit = short_text(*(c.*rule.limit));
        const double v = f[rule.figure];
        std::string value = "nije broj";
        if (!std::isnan(v)) {
            value = three_decimals(v);
            // 2.5004 against 2.5 would read "2.5 > 2.5", so the figure is then written in full.
            if (value == limit || value == "-" + limit) value = format_double(v);
        }
        if (!text.empty()) text += "; ";
        text += std::string(FIGURE_COLUMNS[static_cast<std::size_t>(rule.figure)]) + " " + value +
                (rule.lower_bound ? " < " : " > ") + limit;
    }
    return text;
}

RankedTable rank_designs(std::vector<DesignRow> rows, const RankOrder& order, const Constraints& constraints) {
    // Index order first: the split below keeps it for the failed and dropped rows, and the stable
    // sort keeps it for ties.
    std::sort(rows.begin(), rows.end(), [](const DesignRow& a, const DesignRow& b) { return a.index < b.index; });
    RankedTable table;
    table.constraints = constraints;
    for (DesignRow& row : rows) {
        // Failure is tested before the limits, so a failed design's figures are never compared.
        if (!row.outcome.ok) {
            table.failed.push_back(std::move(row));
        } else if (!broken_constraint(row.outcome.figures, constraints).empty()) {
            table.dropped.push_back(std::move(row));
        } else {
            table.ranked.push_back(std::move(row));
        }
    }
    std::stable_sort(table.ranked.begin(), table.ranked.end(), [&](const DesignRow& a, const DesignRow& b) {
        for (const RankTerm& term : order) {
            const int c = compare_key(term_value(term, a.outcome.figures), term_value(term, b.outcome.figures));
            if (c != 0) return c < 0;
        }
        return false;
    });
    return table;
}

RankOrder parse_rank(const std::string& text) { return parse_keys(text, "rangiranje"); }

RankOrder parse_pareto(const std::string& text) { return parse_keys(text, "pareto"); }

// Needs at least one key, and must run again if the ranked rows are reordered, since the flags
// match them by position.
void mark_front(RankedTable& table, const RankOrder& keys) {
    KeyPoints points;
    points.keys = keys.size();
    points.values.reserve(table.ranked.size() * keys.size());
    for (const DesignRow& row : table.ranked) {
        for (const RankTerm& term : keys) points.values.push_back(term_value(term, row.outcome.figures));
    }
    table.front = pareto_front(points);
}

void front_first(RankedTable& table, const RankOrder& keys) {
    // An unmarked table or an empty key list leaves the order as it is; keys[0] is read below.
    if (table.front.size() != table.ranked.size() || keys.empty()) return;
    std::vector<std::size_t> order(table.ranked.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts positions rather than rows, so the comparison can read rows and flags in place and
    // both are then moved by the same order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (table.front[a] != table.front[b]) return static_cast<bool>(table.front[a]);
        // Here both flags are equal; two designs off the front count as ties and keep their
        // ranking.
        if (!table.front[a]) return false;
        return compare_key(term_value(keys[0], table.ranked[a].outcome.figures),
                           term_value(keys[0], table.ranked[b].outcome.figures)) < 0;
    });
    std::vector<DesignRow> ranked;
    std::vector<bool> front;
    for (const std::size_t i : order) {
        ranked.push_back(std::move(table.ranked[i]));
        front.push_back(table.front[i]);
    }
    table.ranked = std::move(ranked);
    table.front = std::move(front);
}

std::vector<LimitMisses> limit_misses(const RankedTable& table) {
    std::array<LimitMisses, LIMIT_COUNT> misses{};
    std::array<double, LIMIT_COUNT> nearest{};
    for (const DesignRow& row : table.dropped) {
        const DesignFigures& f = row.outcome.figures;
        const std::array<bool, LIMIT_COUNT> broken = broken_limits(f, table.constraints);
        for (std::size_t l = 0; l < LIMIT_COUNT; ++l) {
            if (!broken[l]) continue;
            const double excess = relative_excess(LIMITS[l], f[LIMITS[l].figure], *(table.constraints.*LIMITS[l].limit));
            // The first design always sets the nearest, even with an infinite excess; after that
            // only a strictly smaller one replaces it, so ties keep the earlier row.
            if (misses[l].designs++ == 0 || excess < nearest[l]) {
                nearest[l] = excess;
                misses[l].nearest = row.index;
                // With just this limit set, limit_excess describes this miss alone, even when the
                // design breaks several.
                Constraints only;
                only.*LIMITS[l].limit = table.constraints.*LIMITS[l].limit;
                misses[l].nearest_text = limit_excess(f, only);
            }
        }
    }
    std::vector<LimitMisses> out;
    for (std::size_t l = 0; l < LIMIT_COUNT; ++l) {
        misses[l].rule = &LIMITS[l];
        if (misses[l].designs) out.push_back(misses[l]);
    }
    return out;
}

std::string limit_misses_line(const RankedTable& table) {
    std::string line;
    for (const LimitMisses& m : limit_misses(table)) {
        // Designs are numbered from 0 inside but shown from 1, so index 16 reads "dizajn 17".
        line += (line.empty() ? "⚠ Van ograničenja: " : "; ") + std::string(m.rule->option) + " " +
                std::to_string(m.designs) + " (najbliže: dizajn " + std::to_string(m.nearest + 1) + ", " +
                m.nearest_text + ")";
    }
    return line;
}

}  // namespace sarvel
