#include "structure/stability_options.h"

#include <cmath>
#include <stdexcept>

#include "common/number_parse.h"

namespace sarvel {
namespace {

double positive_option(const std::string& text, const std::string& option) {
    double v = 0.0;
    try {
        v = parse_real(text);
    } catch (const NumberError& e) {
        throw std::invalid_argument(option + ": " + e.what());
    }
    if (!std::isfinite(v) || !(v > 0.0)) {
        throw std::invalid_argument(option + ": mora biti konačan pozitivan broj: '" + text + "'");
    }
    return v;
}

}  // namespace

StabilityRequest parse_stability_options(bool enabled, const std::string& target, const std::string& imperfection) {
    StabilityRequest r;
    r.enabled = enabled;
    r.target = positive_option(target, "--stability-target");
    r.imperfection = positive_option(imperfection, "--imperfection");
    return r;
}

}  // namespace sarvel
