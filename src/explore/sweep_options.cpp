/*
 * Turns the option texts of a sweep into ranking keys and numeric limits, then applies them to
 * evaluated rows. ranked_table parses the front keys, ranks the rows by the order and the limits,
 * and marks the front on the result. The functions keep no state between calls and read just the
 * SweepOptions they are given.
 */
#include "explore/sweep_options.h"

#include <cmath>
#include <optional>

#include "common/number_parse.h"
#include "explore/sweep.h"

namespace sarvel {
namespace {

// A limit's value: a finite real, or none when the option is not given.
std::optional<double> limit(const char* option, const std::string& text) {
    // Empty text is no limit at all, which differs from "0": that one is a limit of 0.
    if (text.empty()) return std::nullopt;
    return parse_real_field(text, RealBounds{}, [&](const RealFault& f) {
        if (f.kind == RealFault::Kind::not_a_real) throw SweepError(std::string("opcija ") + option + ": " + f.reason);
        throw SweepError(std::string("opcija ") + option + ": nije konačan broj: '" + text + "'");
    });
}

}  // namespace

RankOrder rank_order(const SweepOptions& options) {
    return parse_rank(options.rank.empty() ? DEFAULT_RANK : options.rank);
}

Constraints sweep_constraints(const SweepOptions& options) {
    // A braced list is evaluated left to right, so with several unreadable limits the first in
    // this order is the one named.
    const Constraints limits{limit("--min-angle", options.min_angle), limit("--max-strut", options.max_strut),
                             limit("--min-height", options.min_height), limit("--max-height", options.max_height),
                             limit("--max-util", options.max_util),      limit("--min-lambda", options.min_lambda),
                             limit("--min-stability", options.min_stability)};
    // A utilisation is above 0 and a buckling factor 0 or more: a limit past
    // them would drop every design.
    if (limits.max_util && !(*limits.max_util > 0.0)) {
        throw SweepError("opcija --max-util: iskorišćenost štapa je uvek veća od 0, a granica je " + options.max_util);
    }
    // Unlike --max-util, 0 itself is accepted here, since a factor of 0 can occur.
    if (limits.min_lambda && *limits.min_lambda < 0.0) {
        throw SweepError("opcija --min-lambda: faktor izvijanja nije manji od 0, a granica je " + options.min_lambda);
    }
    if (limits.min_stability && *limits.min_stability < 0.0) {
        throw SweepError("opcija --min-stability: granični faktor Λ nije manji od 0, a granica je " +
                         options.min_stability);
    }
    return limits;
}

RankOrder pareto_keys(const SweepOptions& options) {
    return parse_pareto(options.pareto.empty() ? DEFAULT_PARETO : options.pareto);
}

RankedTable ranked_table(const SweepOptions& options, std::vector<DesignRow> rows) {
    // The keys are parsed before the ranking, so bad front keys are reported before any rows are
    // ranked.
    const RankOrder keys = pareto_keys(options);
    RankedTable table = rank_designs(std::move(rows), rank_order(options), sweep_constraints(options));
    mark_front(table, keys);
    // An order the user typed is left as it is; just the default order is rearranged, after the
    // front has been marked.
    if (options.rank.empty()) front_first(table, keys);
    return table;
}

}  // namespace sarvel
