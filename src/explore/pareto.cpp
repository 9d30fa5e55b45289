#include "explore/pareto.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace sarvel {
namespace {

// A key that is not a number counts as worse than every number.
double key_value(const KeyPoints& p, std::size_t point, std::size_t key) {
    const double v = p.at(point, key);
    return std::isnan(v) ? std::numeric_limits<double>::infinity() : v;
}

// True when point a beats point b: no worse on every key, better on one.
bool dominates(const KeyPoints& p, std::size_t a, std::size_t b) {
    bool better = false;
    for (std::size_t k = 0; k < p.keys; ++k) {
        const double va = key_value(p, a, k), vb = key_value(p, b, k);
        if (vb < va) return false;
        better = better || va < vb;
    }
    return better;
}

// Point indices in lexicographic order of their keys.
std::vector<std::size_t> sorted_points(const KeyPoints& p) {
    std::vector<std::size_t> order(p.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < p.keys; ++k) {
            const double va = key_value(p, a, k), vb = key_value(p, b, k);
            if (va != vb) return va < vb;
        }
        return a < b;
    });
    return order;
}

// Two keys: along the sorted points, a point is on the front when it has the
// smallest second key among the points of its first key and that is smaller
// than the second key of every point with a smaller first key.
std::vector<bool> front_of_two(const KeyPoints& p) {
    const std::vector<std::size_t> order = sorted_points(p);
    std::vector<bool> front(order.size(), false);
    double best = std::numeric_limits<double>::infinity();
    bool any = false;  // a point with a smaller first key was seen
    for (std::size_t begin = 0; begin < order.size();) {
        const double x = key_value(p, order[begin], 0);
        const double y = key_value(p, order[begin], 1);  // the group's smallest second key
        std::size_t end = begin;
        while (end < order.size() && key_value(p, order[end], 0) == x) ++end;
        if (!any || y < best) {
            for (std::size_t i = begin; i < end && key_value(p, order[i], 1) == y; ++i) front[order[i]] = true;
        }
        best = any ? std::min(best, y) : y;
        any = true;
        begin = end;
    }
    return front;
}

// Any number of keys: a point later in lexicographic order never beats an
// earlier one, and whatever beats a point is beaten by or is a front point,
// so each point is compared with the front found so far.
std::vector<bool> front_of_many(const KeyPoints& p) {
    const std::vector<std::size_t> order = sorted_points(p);
    std::vector<bool> front(order.size(), false);
    std::vector<std::size_t> found;
    for (const std::size_t i : order) {
        const bool beaten = std::any_of(found.begin(), found.end(), [&](std::size_t f) { return dominates(p, f, i); });
        if (!beaten) {
            front[i] = true;
            found.push_back(i);
        }
    }
    return front;
}

}  // namespace

std::vector<bool> pareto_front(const KeyPoints& points) {
    if (points.keys == 2) return front_of_two(points);
    if (points.keys == 1) {
        // One key: the points of the smallest value.
        std::vector<bool> front(points.size(), false);
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < points.size(); ++i) best = std::min(best, key_value(points, i, 0));
        for (std::size_t i = 0; i < points.size(); ++i) front[i] = key_value(points, i, 0) == best;
        return front;
    }
    return front_of_many(points);
}

std::vector<bool> pareto_front_brute(const KeyPoints& points) {
    std::vector<bool> front(points.size(), true);
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = 0; j < points.size() && front[i]; ++j) {
            if (j != i && dominates(points, j, i)) front[i] = false;
        }
    }
    return front;
}

}  // namespace sarvel
