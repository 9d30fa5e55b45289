/*
 * Checks that design rows are split into ranked, dropped and failed lists, and that the ranked
 * list follows the keys of a textual rank. One set of hand-made rows goes through each ranking:
 * first without limits, then with them after two figures are changed in place. The expected lists
 * hold design indices, which here equal the positions in the vector.
 */
#include <gtest/gtest.h>

#include "explore/explore_support.h"

namespace sarvel {
namespace {

// A row with the given figures (all the same unless set).
DesignRow row_of(std::uint64_t index, std::initializer_list<std::pair<Figure, double>> figures) {
    DesignRow row;
    row.index = index;
    row.outcome.ok = true;
    // A figure the caller leaves out is 1.0, so it ties between rows and lies inside the limits
    // used below (angle at least 0.5, height at most 2.0).
    row.outcome.figures.values.fill(1.0);
    for (const auto& [f, v] : figures) row.outcome.figures[f] = v;
    return row;
}

std::vector<std::uint64_t> indices(const std::vector<DesignRow>& rows) {
    std::vector<std::uint64_t> out;
    for (const DesignRow& r : rows) out.push_back(r.index);
    return out;
}

TEST(Ranking, OrderConstraintsAndFailures) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<DesignRow> rows = {
        row_of(0, {{Figure::triangle_types, 5}, {Figure::triangles, 30}}),
        row_of(1, {{Figure::triangle_types, 3}, {Figure::strut_kinds, 3}, {Figure::triangles, 40}}),
        row_of(2, {{Figure::triangle_types, 4}, {Figure::triangles, 20}}),  // sum 6, fewer triangles than 1
        row_of(3, {{Figure::smallest_angle, 10.0}}),
        row_of(4, {{Figure::triangle_types, nan}}),
        row_of(5, {{Figure::triangle_types, 4}, {Figure::triangles, 20}}),  // ties with 2: design order
    };
    DesignRow failed;
    failed.index = 6;
    failed.outcome.failure = "nema nijednog trougla";
    rows.push_back(failed);

    // Rows 0 and 1 have equal types plus strut kinds, 5 + 1 and 3 + 3, but 30 triangles against
    // 40. A NaN in a key does not remove row 4; it puts it last.
    const RankedTable plain = rank_designs(rows, parse_rank(DEFAULT_RANK), {});
    EXPECT_EQ(indices(plain.ranked), (std::vector<std::uint64_t>{3, 2, 5, 0, 1, 4}));
    EXPECT_TRUE(plain.dropped.empty());
    EXPECT_EQ(indices(plain.failed), (std::vector<std::uint64_t>{6}));

    // Larger first, then a second key.
    const RankedTable widest = rank_designs(rows, parse_rank("-najmanji_ugao,trouglovi"), {});
    // Row 4 is no longer last, since its NaN is in neither key: among the rows with angle 1.0 its
    // single triangle comes before 20, 30 and 40.
    EXPECT_EQ(indices(widest.ranked), (std::vector<std::uint64_t>{3, 4, 2, 5, 0, 1}));

    Constraints limits;
    limits.min_angle = 0.5;
    limits.max_height = 2.0;
    rows[0].outcome.figures[Figure::height] = 2.5;
    rows[2].outcome.figures[Figure::smallest_angle] = nan;  // an angle that is not a number breaks the limit
    const RankedTable limited = rank_designs(rows, parse_rank(DEFAULT_RANK), limits);
    EXPECT_EQ(indices(limited.ranked), (std::vector<std::uint64_t>{3, 5, 1, 4}));
    EXPECT_EQ(indices(limited.dropped), (std::vector<std::uint64_t>{0, 2}));
    EXPECT_EQ(broken_constraint(rows[0].outcome.figures, limits), "--max-height");
    EXPECT_EQ(broken_constraint(rows[2].outcome.figures, limits), "--min-angle");

    // Refused are an empty rank, a comma or plus with nothing after it, and an unknown figure
    // name.
    for (const char* bad : {"", "trouglovi,", "tipovi+", "visina+nepoznato"}) {
        EXPECT_THROW(parse_rank(bad), SweepError) << bad;
    }
}

}  // namespace
}  // namespace sarvel
