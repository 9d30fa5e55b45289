/*
 * Numbers triangles in one pass: each becomes a key of rounded measures, the key's bit pattern is
 * looked up in a hash map, and the number found or newly given ties together its label, statistics
 * and group entry. The hashed path and the NaN path share one counter, so numbers run from 1
 * without gaps and groups grows in ascending order. The other functions work on finished label
 * lists.
 */
#include "analysis/type_grouping.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "analysis/exact_key.h"

namespace sarvel {

TypeKey type_key(const Triangle& triangle) {
    return {normalize_tuple(side_lengths(triangle)), normalize_tuple(angles(triangle))};
}

TriangleGrouping group_triangles(const std::vector<Triangle>& triangles) {
    TriangleGrouping result;
    result.labels.reserve(triangles.size());
    // Exact patterns of the six numbers -> type number; keys with a NaN never enter.
    std::unordered_map<std::array<std::uint64_t, 6>, int, exact_key::Hash> index;
    int next_type = 1;
    for (const Triangle& triangle : triangles) {
        const TypeKey key = type_key(triangle);
        const auto lengths = exact_key::bits(key.lengths);
        const auto angle_bits = exact_key::bits(key.angles);
        int type_number = 0;
        if (lengths && angle_bits) {
            const std::array<std::uint64_t, 6> pattern = {(*lengths)[0],    (*lengths)[1],    (*lengths)[2],
                                                          (*angle_bits)[0], (*angle_bits)[1], (*angle_bits)[2]};
            // An existing entry is left alone, so a known pattern returns its old number and
            // next_type moves on only after an insertion. Keys K, L, K give labels 1, 2, 1 and
            // leave next_type at 3.
            const auto [it, inserted] = index.try_emplace(pattern, next_type);
            type_number = it->second;
            if (inserted) result.groups.push_back({key, next_type++});
        } else {
            // Nothing is stored in the index here, so two identical triangles with an undefined
            // measure get two numbers.
            type_number = next_type++;
            result.groups.push_back({key, type_number});
        }
        result.labels.push_back(type_number);
        TypeStats& stats = result.group_stats[type_number];
        stats.count += 1;
        stats.area += triangle_area(triangle);
    }
    return result;
}

std::vector<int> distinct_types(const std::vector<int>& triangle_labels) {
    std::vector<int> types = triangle_labels;
    std::sort(types.begin(), types.end());
    // unique drops only adjacent repeats, hence the sort first: 3, 1, 3 becomes 1, 3, 3 and then
    // 1, 3.
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return types;
}

void check_triangle_labels(std::size_t triangle_count, const std::vector<int>& triangle_labels) {
    if (triangle_labels.size() != triangle_count) {
        throw std::invalid_argument("broj oznaka tipa (" + std::to_string(triangle_labels.size()) +
                                    ") nije jednak broju trouglova (" + std::to_string(triangle_count) + ")");
    }
    for (std::size_t i = 0; i < triangle_labels.size(); ++i) {
        if (triangle_labels[i] < 1) {
            throw std::invalid_argument("tip trougla " + std::to_string(i) + " je " +
                                        std::to_string(triangle_labels[i]) + ", a tipovi počinju od 1");
        }
    }
}

}  // namespace sarvel
