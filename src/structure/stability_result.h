#pragma once
// What the nonlinear stability check gives: the limit load factor of the
// imperfect dome and the equilibrium paths it was read from.

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/point3.h"

namespace sarvel {

// One path: its imperfection's shape and sign, its first limit and its points.
struct StabilityPath {
    std::string shape;              // "mod 1", "čvorni mod 1", "čvorni mod 2"
    int sign = 1;                   // +1 or −1
    double limit = std::numeric_limits<double>::infinity();  // infinity: none up to the path's end
    std::size_t connector = 0;      // the connector that moves most at the limit
    std::vector<std::array<double, 2>> points;  // load factor, largest displacement in mm (≤ 200)
    int increments = 0, factorisations = 0;
};

struct NonlinearStability {
    double lambda = std::numeric_limits<double>::infinity();  // Λ: the smallest first limit of the paths
    double linear = std::numeric_limits<double>::infinity();  // the linear buckling factor λ
    double target = 4.2;
    bool holds = true;              // Λ ≥ target
    std::size_t combination = 0;    // the combination of the paths, in the check's combinations
    std::string combination_name;   // its name
    std::size_t governing = 0;      // the path that gives Λ
    std::vector<StabilityPath> paths;
    std::optional<double> needed_spring;  // semi-rigid hubs short of the target: the K that reaches it
    bool spring_searched = false;         // a search over K was made (semi-rigid, short of the target)
    std::vector<Point3> imperfect_nodes;  // the governing path's connectors
    std::vector<Point3> inner_offsets;    // and the offsets of its struts' inner points
    int divisions = 4;                    // beam elements per strut of the paths
};

}  // namespace sarvel
