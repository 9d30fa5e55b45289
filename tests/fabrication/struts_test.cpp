/*
 * Checks how struts are listed, named and sorted into length kinds. Merged edges are reduced to
 * distinct end pairs, lengths become kind numbers under a tolerance, and a number becomes a letter
 * name. Fixed tables pin exact results, while the last test draws 2000 random lengths and checks
 * the grouping rule itself, so it needs no expected table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "fabrication/struts.h"

namespace sarvel {
namespace {

// The result is sorted and has the smaller end first: {3, 1} and both {1, 3} give a single {1, 3},
// {4, 0} becomes {0, 4}, and {2, 2} is dropped because its ends coincide.
TEST(Struts, EachDistinctPairOnceWhateverItsDirectionOrRepeats) {
    const std::vector<MergedEdge> edges = {{3, 1}, {1, 3}, {0, 2}, {2, 2}, {1, 3}, {2, 0}, {4, 0}, {0, 1}};
    EXPECT_EQ(distinct_struts(edges), (std::vector<StrutEnds>{{0, 1}, {0, 2}, {0, 4}, {1, 3}}));
    EXPECT_TRUE(distinct_struts({}).empty());
    EXPECT_TRUE(distinct_struts({{5, 5}}).empty());
}

// There is no zero digit: one letter covers 26 names and two cover 676, so ZZ is 26 + 676 - 1 =
// 701 and 702 needs a third letter.
TEST(Struts, KindNamesRunThroughTheAlphabetThenDoubleLetters) {
    const std::pair<std::size_t, const char*> cases[] = {{0, "A"},   {1, "B"},   {25, "Z"},  {26, "AA"},
                                                         {27, "AB"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"},
                                                         {702, "AAA"}};
    for (const auto& [index, name] : cases) EXPECT_EQ(kind_name(index), name) << index;
}

TEST(Struts, LengthKindsStartWhenALengthExceedsTheKindsShortestByMoreThanTheTolerance) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> lengths;
        double tol;
        std::vector<std::size_t> kinds;
    };
    // Numbers rise with length but are returned in input order. In the first row 1, 1.25 and 1.5
    // form kind 0, 2 and 2.25 form kind 1, and 4 opens kind 2.
    const Case cases[] = {
        // 1.5 - 1 is exactly the tolerance: still the first kind; 2 opens the next.
        {"chain measured from the shortest", {2.25, 1.0, 4.0, 1.5, 2.0, 1.25}, 0.5, {1, 0, 2, 0, 1, 0}},
        // 0.25 steps would chain past the tolerance if measured from the previous length.
        {"no chaining", {1.0, 1.25, 1.5, 1.75, 2.0}, 0.5, {0, 0, 0, 1, 1}},
        {"zero tolerance: one kind per distinct length", {3.0, 1.0, 3.0, 2.0, 1.0}, 0.0, {2, 0, 2, 1, 0}},
        {"huge tolerance: one kind", {3.0, 1.0, 300.0, 2.0}, 1e300, {0, 0, 0, 0}},
        {"not a number sorts last, alone", {nan, 1.0, nan, 1.0}, 10.0, {1, 0, 2, 0}},
        {"none", {}, 0.5, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(group_lengths(c.lengths, c.tol), c.kinds) << c.name;
}

TEST(Struts, NoKindSpansMoreThanTheToleranceAndKindsAreAsFewAsTheRuleAllows) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> length(0.5, 2.5);
    std::vector<double> lengths(2000);
    for (double& l : lengths) l = length(rng);
    for (double tol : {0.0, 1e-4, 0.001, 0.05, 0.3, 5.0}) {
        const std::vector<std::size_t> kinds = group_lengths(lengths, tol);
        const std::size_t count = *std::max_element(kinds.begin(), kinds.end()) + 1;
        // The start values lie outside the drawn range of 0.5 to 2.5, so the first length of a
        // kind replaces both.
        std::vector<double> low(count, 1e9), high(count, -1e9);
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            low[kinds[i]] = std::min(low[kinds[i]], lengths[i]);
            high[kinds[i]] = std::max(high[kinds[i]], lengths[i]);
        }
        for (std::size_t k = 0; k < count; ++k) {
            EXPECT_LE(high[k] - low[k], tol) << "tol " << tol << " kind " << k;
            if (k + 1 < count) {
                EXPECT_LT(high[k], low[k + 1]) << "kinds ascend, tol " << tol;
                EXPECT_GT(low[k + 1] - low[k], tol) << "a kind opened without need, tol " << tol;
            }
        }
        if (tol == 0.0) {
            EXPECT_EQ(count, lengths.size());  // random lengths are all distinct
        }
        // The drawn lengths span at most 2, so a tolerance of 5 leaves a single kind.
        if (tol == 5.0) {
            EXPECT_EQ(count, 1u);
        }
    }
}

}  // namespace
}  // namespace sarvel
