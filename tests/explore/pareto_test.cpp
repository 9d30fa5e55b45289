#include <gtest/gtest.h>

#include <algorithm>

#include <random>

#include "explore/explore_support.h"
#include "explore/pareto.h"
#include "explore/sweep_options.h"

namespace sarvel {
namespace {

// A ranked-table row of given part kinds (all in triangle types) and longest strut.
DesignRow design(std::uint64_t index, double kinds, double longest) {
    DesignRow row;
    row.index = index;
    row.outcome.ok = true;
    row.outcome.figures.values.fill(0.0);
    row.outcome.figures[Figure::triangle_types] = kinds;
    row.outcome.figures[Figure::longest_strut] = longest;
    row.outcome.figures[Figure::smallest_angle] = 30.0;
    return row;
}

std::vector<std::uint64_t> front_indices(const RankedTable& table) {
    std::vector<std::uint64_t> out;
    for (std::size_t r = 0; r < table.ranked.size(); ++r) {
        if (table.front[r]) out.push_back(table.ranked[r].index);
    }
    return out;
}

TEST(Pareto, EightDesignsWithTiesGiveTheKnownFrontFirst) {
    const std::vector<DesignRow> rows = {
        design(0, 10, 3.0), design(1, 10, 3.0),  // equal: neither beats the other, both on the front
        design(2, 12, 2.5), design(3, 12, 2.6),  // 3 beaten by 2
        design(4, 15, 2.5),                      // equal strut, more kinds: beaten by 2
        design(5, 8, 4.0),  design(6, 20, 1.9),
        design(7, 9, 4.0),                       // beaten by 5
    };
    SweepOptions options;
    const RankedTable table = ranked_table(options, rows);
    // The front first by kinds (ties in design order), then the rest by the default rank.
    std::vector<std::uint64_t> order;
    for (const DesignRow& r : table.ranked) order.push_back(r.index);
    EXPECT_EQ(order, (std::vector<std::uint64_t>{5, 0, 1, 2, 6, 7, 3, 4}));
    EXPECT_EQ(front_indices(table), (std::vector<std::uint64_t>{5, 0, 1, 2, 6}));
    const std::vector<std::vector<std::string>> cells = sweep_table_rows(table);
    const std::vector<std::string> columns = sweep_table_columns();
    const std::size_t pareto_column =
        static_cast<std::size_t>(std::find(columns.begin(), columns.end(), "pareto") - columns.begin());
    ASSERT_EQ(pareto_column, 2 + 11 + FIGURE_COUNT - 1);  // the stability column left out
    EXPECT_EQ(cells[4][pareto_column], "1");
    EXPECT_EQ(cells[5][pareto_column], "");

    // A rank given keeps its order; the front is still marked. Maximising the
    // strut turns the front around: 5 and 7 tie on it, 5 has fewer kinds.
    options.rank = "trouglovi";
    options.pareto = "tipovi_trouglova,-najduzi_stap";
    const RankedTable given = ranked_table(options, rows);
    EXPECT_EQ(given.ranked.front().index, 0u);
    EXPECT_EQ(front_indices(given), (std::vector<std::uint64_t>{5}));

    // Limits: a dropped design is on no front.
    options = {};
    options.max_strut = "3.5";
    const RankedTable limited = ranked_table(options, rows);
    EXPECT_EQ(front_indices(limited), (std::vector<std::uint64_t>{0, 1, 2, 6}));

    options.pareto = "tipovi_trouglova,nepoznato";
    EXPECT_THROW(ranked_table(options, rows), SweepError);
}

// The sort-and-sweep front equals the pairwise one on random points with
// many ties and some values that are not numbers, for one to four keys.
TEST(Pareto, FastFrontEqualsPairwiseCheck) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 6);
    for (std::size_t keys = 1; keys <= 4; ++keys) {
        for (int trial = 0; trial < 50; ++trial) {
            KeyPoints points;
            points.keys = keys;
            const std::size_t n = static_cast<std::size_t>(trial) % 40;
            for (std::size_t i = 0; i < n * keys; ++i) {
                const int v = value(random);
                points.values.push_back(v == 6 ? std::numeric_limits<double>::quiet_NaN() : v);
            }
            EXPECT_EQ(pareto_front(points), pareto_front_brute(points)) << keys << " keys, trial " << trial;
        }
    }
}

// A real sweep of 25 designs: the front of kinds against the longest strut
// equals a pairwise check written out on the figures.
TEST(Pareto, FrontOfARealSweepEqualsPairwiseCheck) {
    const SweepPlan plan = sweep_plan(form_with({{1, "8:12"}, {2, "8:16:2"}}));
    SweepResult result = run_sweep(plan);
    ASSERT_EQ(result.rows.size(), 25u);
    const RankedTable table = ranked_table(SweepOptions{}, result.rows);
    ASSERT_GE(table.ranked.size(), 10u);  // some lattices of this sweep give no surface
    const auto kinds = [](const DesignRow& r) {
        const DesignFigures& f = r.outcome.figures;
        return (f[Figure::triangle_types] + f[Figure::strut_kinds]) + f[Figure::connector_kinds];
    };
    std::size_t on_front = 0;
    for (std::size_t i = 0; i < table.ranked.size(); ++i) {
        const DesignRow& a = table.ranked[i];
        bool beaten = false;
        for (const DesignRow& b : table.ranked) {
            const double ka = kinds(a), kb = kinds(b);
            const double la = a.outcome.figures[Figure::longest_strut], lb = b.outcome.figures[Figure::longest_strut];
            beaten = beaten || (kb <= ka && lb <= la && (kb < ka || lb < la));
        }
        EXPECT_EQ(table.front[i], !beaten) << "design " << a.index + 1;
        on_front += !beaten;
        // The front is listed first.
        if (i > 0 && table.front[i]) {
            EXPECT_TRUE(table.front[i - 1]);
        }
    }
    EXPECT_GE(on_front, 2u);
}

TEST(NearMisses, ExcessPerLimitAndNearestMiss) {
    DesignFigures f = design(0, 10, 2.63).outcome.figures;
    f[Figure::smallest_angle] = 19.2;
    f[Figure::height] = std::numeric_limits<double>::quiet_NaN();
    Constraints c;
    c.max_strut = 2.5;
    c.min_angle = 20;
    c.min_height = 1;
    EXPECT_EQ(limit_excess(f, c), "najmanji_ugao 19.2 < 20; najduzi_stap 2.63 > 2.5; visina nije broj < 1");
    // A miss that would round to the limit is shown in full.
    f[Figure::longest_strut] = 2.50001;
    c = {};
    c.max_strut = 2.5;
    EXPECT_EQ(limit_excess(f, c), "najduzi_stap 2.50001 > 2.5");

    SweepOptions options;
    options.max_strut = "3.5";
    options.min_angle = "31";
    const std::vector<DesignRow> rows = {design(0, 10, 3.0), design(1, 12, 3.7), design(2, 8, 4.0)};
    const RankedTable table = ranked_table(options, rows);
    EXPECT_TRUE(table.ranked.empty());
    EXPECT_EQ(limit_misses_line(table),
              "⚠ Van ograničenja: --min-angle 3 (najbliže: dizajn 1, najmanji_ugao 30 < 31); "
              "--max-strut 2 (najbliže: dizajn 2, najduzi_stap 3.7 > 3.5)");
    const std::vector<std::vector<std::string>> cells = sweep_table_rows(table);
    EXPECT_EQ(cells[1][cells[1].size() - 2], "najmanji_ugao 30 < 31; najduzi_stap 3.7 > 3.5");
}

}  // namespace
}  // namespace sarvel
