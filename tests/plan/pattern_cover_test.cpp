#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "plan/pattern_cover.h"

namespace sarvel {
namespace {

// Whether uses of the patterns meet every demand.
bool covers(const std::vector<Pattern>& patterns, const std::vector<int>& demand, const std::vector<int>& uses) {
    for (std::size_t i = 0; i < demand.size(); ++i) {
        int held = 0;
        for (std::size_t j = 0; j < patterns.size(); ++j) held += uses[j] * patterns[j][i];
        if (held < demand[i]) return false;
    }
    return true;
}

// The fewest bins by trying every count of every pattern up to the largest
// demand (no pattern is worth using more often than that).
int fewest_by_search(const std::vector<Pattern>& patterns, const std::vector<int>& demand) {
    const int most = *std::max_element(demand.begin(), demand.end());
    std::vector<int> uses(patterns.size(), 0);
    int best = -1;
    const auto search = [&](const auto& self, std::size_t j, int used) -> void {
        if (best >= 0 && used >= best) return;
        if (j == patterns.size()) {
            if (covers(patterns, demand, uses)) best = used;
            return;
        }
        for (int u = 0; u <= most; ++u) {
            uses[j] = u;
            self(self, j + 1, used + u);
        }
        uses[j] = 0;
    };
    search(search, 0, 0);
    return best;
}

}  // namespace

// A hand case: two of each pattern alone take 4 bins, one of each 3.
TEST(PatternCover, MixedPatternsBeatPureOnes) {
    const std::vector<Pattern> patterns = {{2, 0}, {0, 3}, {1, 1}};
    const Cover c = cover_demand(patterns, {3, 4}, {}, 0.0, 1000, 10.0, nullptr);
    ASSERT_EQ(c.uses.size(), 3u);
    EXPECT_EQ(std::accumulate(c.uses.begin(), c.uses.end(), 0), 3);
    EXPECT_TRUE(covers(patterns, {3, 4}, c.uses));
    EXPECT_TRUE(c.proven);
}

// Small random programmes against an exhaustive search: the cover meets every
// demand with the fewest bins, from no start and from a poor one.
TEST(PatternCover, MatchesAnExhaustiveSearchOnSmallProgrammes) {
    std::uint64_t state = 12345;
    const auto next = [&](int below) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(below));
    };
    for (int trial = 0; trial < 40; ++trial) {
        const std::size_t items = 2 + static_cast<std::size_t>(next(3));
        const std::size_t count = 3 + static_cast<std::size_t>(next(3));
        std::vector<Pattern> patterns;
        for (std::size_t i = 0; i < items; ++i) {  // every item in some pattern
            Pattern alone(items, 0);
            alone[i] = 1 + next(3);
            patterns.push_back(alone);
        }
        while (patterns.size() < items + count) {
            Pattern p(items, 0);
            for (int& v : p) v = next(3);
            if (std::any_of(p.begin(), p.end(), [](int v) { return v > 0; })) patterns.push_back(p);
        }
        std::vector<int> demand(items);
        for (int& d : demand) d = 1 + next(5);
        SCOPED_TRACE(trial);
        const int fewest = fewest_by_search(patterns, demand);
        // A poor start: each item's own pattern as often as its demand needs.
        std::vector<double> start(patterns.size(), 0.0);
        for (std::size_t i = 0; i < items; ++i) start[i] = (demand[i] + patterns[i][i] - 1) / patterns[i][i];
        for (const std::vector<double>& from : {std::vector<double>{}, start}) {
            const Cover c = cover_demand(patterns, demand, from, 0.0, 10000, 10.0, nullptr);
            ASSERT_EQ(c.uses.size(), patterns.size());
            EXPECT_TRUE(covers(patterns, demand, c.uses));
            EXPECT_EQ(std::accumulate(c.uses.begin(), c.uses.end(), 0), fewest);
        }
    }
}

// A stop asked for ends the programme.
TEST(PatternCover, AStopEndsIt) {
    StopFlag stop{true};
    EXPECT_THROW(cover_demand({{1}}, {2}, {}, 0.0, 1000, 10.0, &stop), RunStopped);
}

}  // namespace sarvel
