#pragma once
// The settings of the nonlinear stability check: whether it runs, the load
// factor its limit must reach and the imperfection's size, as typed and as
// parsed.

#include <string>

namespace sarvel {

// Parsed: the check on or off, the target and the span / imperfection ratio.
struct StabilityRequest {
    bool enabled = false;
    double target = 4.2;          // the limit load factor the dome must reach
    double imperfection = 300.0;  // the largest initial offset is span / this
    bool search_spring = true;    // semi-rigid hubs short of the target: find the K that reaches it
};

// Takes the typed target and imperfection; gives the request (enabled as
// given). Throws std::invalid_argument naming --stability-target or
// --imperfection for a value that is not a finite positive number.
StabilityRequest parse_stability_options(bool enabled, const std::string& target, const std::string& imperfection);

}  // namespace sarvel
