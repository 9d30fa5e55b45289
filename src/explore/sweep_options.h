#pragma once
// The options of a sweep and of a merge of sweep tables, kept as text as the
// user typed them: the batch command fills them from its arguments, the
// explorer dialog from its fields. The form's field texts may then hold
// ranges ("8:24", "0:2.5:0.5").

#include <string>
#include <vector>

#include "explore/ranking.h"

namespace sarvel {

struct SweepOptions {
    bool sweep = false;               // --sweep
    std::vector<std::string> merge;   // --merge A.csv B.csv ...: tables to join
    bool allow_partial = false;       // --allow-partial: a merge may miss designs or take an interrupted table
    std::string out = "sarvel_istrazivanje.csv";  // --out
    std::string rank;                 // --rank, empty for the default order
    std::string shard;                // --shard K/N, empty for the whole sweep
    std::string threads;              // --threads, empty for one per hardware thread
    std::string min_angle, max_strut, min_height, max_height;  // limits, empty when not given
    std::string max_util, min_lambda;  // limits on the structural check, empty when not given
    std::string min_stability;         // limit on Λ of the nonlinear stability check, empty when not given
    std::string pareto;                // --pareto, empty for the default front
};

// The Pareto keys of the options (the default front when none are given);
// throws SweepError for keys that do not read.
RankOrder pareto_keys(const SweepOptions& options);

// Ranks the designs by the options: the limits drop designs, the rank keys
// order the rest, the Pareto keys mark the front; with no rank keys given the
// front comes first, ordered by its first key. Throws SweepError as the
// functions above.
RankedTable ranked_table(const SweepOptions& options, std::vector<DesignRow> rows);

// The ranking order of the options (the default order when none is given);
// throws SweepError for a rank that does not read.
RankOrder rank_order(const SweepOptions& options);

// The limits of the options, each empty when not given; throws SweepError
// naming the option for a value that does not read or is not finite.
Constraints sweep_constraints(const SweepOptions& options);

}  // namespace sarvel
