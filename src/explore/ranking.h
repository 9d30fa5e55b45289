#pragma once
// Ranking the designs of a sweep: constraints drop designs from the ranking,
// an order of summed figures ranks the rest.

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

// Limits a ranked design must keep; an absent one does not limit.
struct Constraints {
    std::optional<double> min_angle;   // smallest triangle angle at least this, degrees
    std::optional<double> max_strut;   // longest strut at most this, metres
    std::optional<double> min_height;  // height above the cut at least this, metres
    std::optional<double> max_height;  // height above the cut at most this, metres
};

// Takes a design's figures; gives the option of the first limit they break
// ("--min-angle"), empty when they keep all. A figure that is not a number
// breaks every limit on it.
std::string broken_constraint(const DesignFigures& figures, const Constraints& constraints);

// The sweep table: the ranked designs (best first), the designs a limit
// dropped, and the failed designs, these two in design order.
struct RankedTable {
    std::vector<DesignRow> ranked;
    std::vector<DesignRow> dropped;
    std::vector<DesignRow> failed;
    Constraints constraints;  // the limits the table was ranked under
};

// Takes designs in any order; gives the table. A key that is not a number
// sorts after every number.
RankedTable rank_designs(std::vector<DesignRow> rows, const RankOrder& order, const Constraints& constraints);

}  // namespace sarvel
