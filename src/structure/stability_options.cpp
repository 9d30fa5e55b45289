/*
 * Both numbers are parsed even when enabled is false, so a bad value still throws, while
 * search_spring keeps its default true.
 */
#include "structure/stability_options.h"

#include "structure/structure_options.h"

namespace sarvel {

StabilityRequest parse_stability_options(bool enabled, const std::string& target, const std::string& imperfection) {
    StabilityRequest r;
    r.enabled = enabled;
    r.target = positive_option(target, "--stability-target");
    r.imperfection = positive_option(imperfection, "--imperfection");
    return r;
}

}  // namespace sarvel
