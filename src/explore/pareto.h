#pragma once
// The Pareto front of points with several keys, each smaller being better: a
// point is on the front when no other point is at least as good on every key
// and better on one. Points equal on every key do not beat each other, so a
// tie on the front keeps all of them. A key that is not a number counts as
// worse than every number.
//
// pareto_front sorts and sweeps (O(N log N) for two keys; for more keys each
// point is compared only with the front found so far); pareto_front_brute
// compares every pair and is kept beside it as the reference the fast one is
// tested against.

#include <cstddef>
#include <vector>

namespace sarvel {

// N points of K keys each, point i's keys at values[i * keys .. i * keys + K).
struct KeyPoints {
    std::size_t keys = 0;
    std::vector<double> values;
    std::size_t size() const { return keys ? values.size() / keys : 0; }
    double at(std::size_t point, std::size_t key) const { return values[point * keys + key]; }
};

// Takes the points (keys at least 1); gives for each point whether it is on
// the front. No points give an empty vector.
std::vector<bool> pareto_front(const KeyPoints& points);

// The same front found by comparing every pair of points, O(N^2 K).
std::vector<bool> pareto_front_brute(const KeyPoints& points);

}  // namespace sarvel
