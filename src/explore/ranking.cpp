#include "explore/ranking.h"

#include <algorithm>
#include <cmath>

namespace sarvel {
namespace {

double term_value(const RankTerm& term, const DesignFigures& figures) {
    double sum = 0.0;
    for (const Figure f : term.sum) sum += figures[f];
    return term.descending ? -sum : sum;
}

// a before b on this key: numbers ascending, a key that is not a number last.
int compare_key(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) - std::isnan(b);
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

RankOrder parse_rank(const std::string& text) {
    RankOrder order;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string key = text.substr(start, comma - start);
        RankTerm term;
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
                throw SweepError("rangiranje '" + text + "': nepoznata kolona '" + name + "' (poznate: " + known + ")");
            }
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

std::string broken_constraint(const DesignFigures& f, const Constraints& c) {
    // A comparison with a value that is not a number is false, so it breaks the limit.
    if (c.min_angle && !(f[Figure::smallest_angle] >= *c.min_angle)) return "--min-angle";
    if (c.max_strut && !(f[Figure::longest_strut] <= *c.max_strut)) return "--max-strut";
    if (c.min_height && !(f[Figure::height] >= *c.min_height)) return "--min-height";
    if (c.max_height && !(f[Figure::height] <= *c.max_height)) return "--max-height";
    return {};
}

RankedTable rank_designs(std::vector<DesignRow> rows, const RankOrder& order, const Constraints& constraints) {
    std::sort(rows.begin(), rows.end(), [](const DesignRow& a, const DesignRow& b) { return a.index < b.index; });
    RankedTable table;
    table.constraints = constraints;
    for (DesignRow& row : rows) {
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

}  // namespace sarvel
