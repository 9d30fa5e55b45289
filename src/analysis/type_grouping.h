#pragma once
// Grouping of triangles into numbered types. Two triangles are of one type when
// their sorted side lengths and sorted angles, each rounded to 4 decimal places,
// are all equal; corner order, orientation, mirroring and position do not count.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "analysis/triangle_measures.h"

namespace sarvel {

// The key of a type: rounded side lengths and rounded angles, each ascending.
struct TypeKey {
    std::array<float, 3> lengths{};
    std::array<double, 3> angles{};
};

// Equal when all six numbers are equal, so a key holding a NaN equals no key,
// not even itself.
inline bool operator==(const TypeKey& a, const TypeKey& b) { return a.lengths == b.lengths && a.angles == b.angles; }

// Count and area total of one type.
struct TypeStats {
    std::int64_t count = 0;
    double area = 0.0;
};

// One entry of the key map: a key and its type number.
struct TypeGroup {
    TypeKey key;
    int type_number = 0;
};

// The key map, one entry per type (group_triangles gives them in ascending type number).
using TypeGroups = std::vector<TypeGroup>;

// Type number -> count and area total.
using TypeStatsMap = std::map<int, TypeStats>;

// The results of group_triangles.
struct TriangleGrouping {
    std::vector<int> labels;   // type number of each input triangle, in input order
    TypeStatsMap group_stats;  // one entry per type
    TypeGroups groups;         // one entry per type
};

// Takes a triangle; gives its key: normalize_tuple of side_lengths and of angles.
TypeKey type_key(const Triangle& triangle);

// Takes triangles in order; gives each a type number (1, 2, ... in order of the
// first appearance of its key), counts the triangles of each type and sums their
// areas in input order starting from 0. Keys are looked up by exact value, so
// thousands of types stay fast; a key with an undefined measure always opens a
// type of its own.
TriangleGrouping group_triangles(const std::vector<Triangle>& triangles);

// Takes the number of triangles and their type numbers; throws
// std::invalid_argument unless there is one type number per triangle and every
// type number is 1 or more.
void check_triangle_labels(std::size_t triangle_count, const std::vector<int>& triangle_labels);

// Takes type numbers; gives each distinct one once, in ascending order.
std::vector<int> distinct_types(const std::vector<int>& triangle_labels);

}  // namespace sarvel
