#pragma once
// Struts: the distinct edges of the cleaned surface, and their grouping into
// kinds by length.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "surface/vertex_merging.h"

namespace sarvel {

// The two merged vertices a strut joins, the smaller index first.
using StrutEnds = std::array<std::size_t, 2>;

// Takes the cleaned edges, where one edge may appear more than once and either
// way round; gives every distinct unordered pair of vertices once, as
// (smaller, larger), in ascending order. An edge from a vertex to itself is
// not a strut.
std::vector<StrutEnds> distinct_struts(const std::vector<MergedEdge>& edges);

// Takes lengths and a tolerance (0 or more); gives the kind of each length.
// The lengths are taken in ascending order (equal lengths by position), and a
// new kind starts when a length exceeds the shortest of the current kind by
// more than tol, so no kind spans more than tol. Kinds are numbered 0, 1, ...
// in ascending length. A length that is not a number sorts last and forms a
// kind of its own.
std::vector<std::size_t> group_lengths(const std::vector<double>& lengths, double tol);

// Takes a kind number (0 or more); gives its name: A, B, ..., Z, AA, AB, ...,
// AZ, BA, ..., ZZ, AAA, ...
std::string kind_name(std::size_t index);

}  // namespace sarvel
