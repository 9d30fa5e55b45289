#include "fabrication/struts.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace sarvel {

std::vector<StrutEnds> distinct_struts(const std::vector<MergedEdge>& edges) {
    std::vector<StrutEnds> struts;
    struts.reserve(edges.size());
    for (const MergedEdge& e : edges) {
        if (e[0] == e[1]) continue;
        struts.push_back({std::min(e[0], e[1]), std::max(e[0], e[1])});
    }
    std::sort(struts.begin(), struts.end());
    struts.erase(std::unique(struts.begin(), struts.end()), struts.end());
    return struts;
}

std::vector<std::size_t> group_lengths(const std::vector<double>& lengths, double tol) {
    std::vector<std::size_t> order(lengths.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Ascending, numbers before not-a-number, equal values by position.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        const double a = lengths[i];
        const double b = lengths[j];
        if (std::isnan(a) || std::isnan(b)) return !std::isnan(a) && std::isnan(b);
        return a < b;
    });
    std::vector<std::size_t> kind(lengths.size(), 0);
    std::size_t current = 0;
    double shortest = 0.0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const double length = lengths[order[k]];
        // !(d <= tol) also opens a kind for a length that is not a number.
        if (k == 0) {
            shortest = length;
        } else if (!(length - shortest <= tol)) {
            ++current;
            shortest = length;
        }
        kind[order[k]] = current;
    }
    return kind;
}

std::string kind_name(std::size_t index) {
    // Bijective base 26: A..Z are the one-letter names, then AA..ZZ, and so on.
    std::string name;
    std::size_t n = index + 1;
    while (n > 0) {
        --n;
        name.push_back(static_cast<char>('A' + n % 26));
        n /= 26;
    }
    std::reverse(name.begin(), name.end());
    return name;
}

}  // namespace sarvel
