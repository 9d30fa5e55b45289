#pragma once
// Ranking the designs of a sweep: constraints drop designs from the ranking,
// an order of summed figures ranks the rest.

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "explore/design.h"
#include "explore/sweep.h"

namespace sarvel {

// One ranking key: the sum of some figures (left to right), smaller first,
// or larger first when descending.
struct RankTerm {
    std::vector<Figure> sum;
    bool descending = false;
};

// Keys compared in turn; designs equal on all of them keep design order.
using RankOrder = std::vector<RankTerm>;

// Fewest part kinds (triangle types + strut kinds + connector kinds), then
// fewest triangles.
inline constexpr const char* DEFAULT_RANK = "tipovi_trouglova+vrste_stapova+vrste_cvorova,trouglovi";

// Reads keys separated by ',', each figure columns joined by '+', a leading
// '-' for larger first ("-najmanji_ugao"). Throws SweepError naming an
// unknown column.
RankOrder parse_rank(const std::string& text);

// The front of total part kinds against the longest strut.
inline constexpr const char* DEFAULT_PARETO = "tipovi_trouglova+vrste_stapova+vrste_cvorova,najduzi_stap";

// Limits a ranked design must keep; an absent one does not limit.
struct Constraints {
    std::optional<double> min_angle;   // smallest triangle angle at least this, degrees
    std::optional<double> max_strut;   // longest strut at most this, metres
    std::optional<double> min_height;  // height above the cut at least this, metres
    std::optional<double> max_height;  // height above the cut at most this, metres
    std::optional<double> max_util;    // largest strut utilisation at most this
    std::optional<double> min_lambda;  // buckling factor at least this
    std::optional<double> min_stability;  // Λ of the nonlinear stability check at least this
};

// The limits in the order they are checked: option, figure, and whether the
// figure must be at least (true) or at most (false) the limit.
struct LimitRule {
    const char* option;
    Figure figure;
    bool lower_bound;
    std::optional<double> Constraints::*limit;
};
inline constexpr LimitRule LIMITS[] = {
    {"--min-angle", Figure::smallest_angle, true, &Constraints::min_angle},
    {"--max-strut", Figure::longest_strut, false, &Constraints::max_strut},
    {"--min-height", Figure::height, true, &Constraints::min_height},
    {"--max-height", Figure::height, false, &Constraints::max_height},
    {"--max-util", Figure::utilisation, false, &Constraints::max_util},
    {"--min-lambda", Figure::buckling_factor, true, &Constraints::min_lambda},
    {"--min-stability", Figure::stability_limit, true, &Constraints::min_stability},
};
inline constexpr std::size_t LIMIT_COUNT = std::size(LIMITS);

// Takes a design's figures; gives the option of the first limit they break
// ("--min-angle"), empty when they keep all. A figure that is not a number
// breaks every limit on it.
std::string broken_constraint(const DesignFigures& figures, const Constraints& constraints);

// Takes a design's figures; gives for each limit (LIMITS order) whether it
// breaks it.
std::array<bool, LIMIT_COUNT> broken_limits(const DesignFigures& figures, const Constraints& constraints);

// Takes a design's figures; gives how it misses each limit it breaks, joined
// by "; " ("najduzi_stap 2.63 > 2.5"; "najmanji_ugao nije broj < 20"), empty
// when it keeps all. The figure is shown to three decimals, or in full when
// that would read as the limit.
std::string limit_excess(const DesignFigures& figures, const Constraints& constraints);

// How far a figure is past a limit, relative to the limit's size (at least a
// millionth); infinite for a figure that is not a number.
double relative_excess(const LimitRule& rule, double value, double limit);

// The sweep table: the ranked designs (best first), the designs a limit
// dropped, and the failed designs, these two in design order.
struct RankedTable {
    std::vector<DesignRow> ranked;
    std::vector<bool> front;  // per ranked design: on the Pareto front (empty until marked)
    std::vector<DesignRow> dropped;
    std::vector<DesignRow> failed;
    Constraints constraints;  // the limits the table was ranked under
    bool stability = false;   // the designs carry Λ of the nonlinear check: the table has its column
};

// Takes designs in any order; gives the table. A key that is not a number
// sorts after every number.
RankedTable rank_designs(std::vector<DesignRow> rows, const RankOrder& order, const Constraints& constraints);

// Reads Pareto keys as parse_rank reads rank keys (each minimised, a leading
// '-' maximises, '+' sums columns into one key); throws SweepError as it.
RankOrder parse_pareto(const std::string& text);

// Marks the ranked designs on the Pareto front of the keys (table.front).
void mark_front(RankedTable& table, const RankOrder& keys);

// Moves the front designs (marked) ahead of the others, ordered by the first
// key; designs equal on it, and the others, keep their order.
void front_first(RankedTable& table, const RankOrder& keys);

// How many designs a limit dropped, and the nearest miss among them.
struct LimitMisses {
    const LimitRule* rule = nullptr;
    std::size_t designs = 0;       // designs breaking this limit (a design may break several)
    std::uint64_t nearest = 0;     // index of the design that missed it by the least
    std::string nearest_text;      // its miss ("najduzi_stap 2.52 > 2.5")
};

// Takes the table; gives one entry per limit that dropped a design, in
// LIMITS order.
std::vector<LimitMisses> limit_misses(const RankedTable& table);

// The line that explains the dropped designs: "⚠ Van ograničenja: --max-strut
// 606 (najbliže: dizajn 17, najduzi_stap 2.52 > 2.5); ..."; empty when a limit
// dropped none.
std::string limit_misses_line(const RankedTable& table);

}  // namespace sarvel
