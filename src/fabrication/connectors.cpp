/*
 * Turns a surface's vertices, triangles and struts into the angles that describe its hubs, then
 * sorts the hubs into kinds. vertex_axes gives each vertex a unit axis; bend_angle, strut_roll and
 * order_around_axis measure struts against such axes, and the gaps from the last of these are the
 * cycles to be grouped. Both grouping functions pick the first matching kind, one through a bucket
 * index and the other by trying the kinds in turn, and they share matching_rotation and open_kind
 * so that their results agree.
 */
#include "fabrication/connectors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace sarvel {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

// The angle between u and v in radians, from 0 to pi.
double angle_radians(const Point3& u, const Point3& v) { return std::atan2(norm(cross(u, v)), dot(u, v)); }

// The mean of the vertices: their left-to-right sum divided by the count; the
// origin for no vertices.
Point3 mean_position(const std::vector<Point3>& vertices) {
    if (vertices.empty()) return {};
    Point3 sum;
    for (const Point3& v : vertices) sum = sum + v;
    return sum / static_cast<double>(vertices.size());
}

// ---------------------------------------------------------------------------
// Cycles.

bool all_finite(const std::vector<double>& cycle) {
    // The grouping relies on this test: infinity minus infinity is NaN, and std::max(difference,
    // NaN) keeps difference, so matching_rotation would pass over such an element as if it
    // matched.
    return std::all_of(cycle.begin(), cycle.end(), [](double x) { return std::isfinite(x); });
}

// The start of the smallest rotation of cycle, element by element; the
// earliest start among equal rotations.
std::size_t smallest_rotation(const std::vector<double>& cycle) {
    // For 72, 60, 60, start 1 wins at once (60 < 72); start 2 ties on 60, then loses 72 to 60. The
    // result is 1, the sequence 60, 60, 72.
    const std::size_t k = cycle.size();
    std::size_t best = 0;
    for (std::size_t r = 1; r < k; ++r) {
        for (std::size_t i = 0; i < k; ++i) {
            const double a = cycle[(r + i) % k];
            const double b = cycle[(best + i) % k];
            if (a < b) {
                best = r;
                break;
            }
            if (b < a) break;
        }
    }
    return best;
}

std::vector<double> rotated(const std::vector<double>& cycle, std::size_t r) {
    std::vector<double> out(cycle.size());
    for (std::size_t i = 0; i < cycle.size(); ++i) out[i] = cycle[(r + i) % cycle.size()];
    return out;
}

// The rotation of cycle closest to canonical (same length) when its largest
// difference is at most tol: the smallest largest difference, the earliest on
// a tie. Nothing when no rotation is that close.
std::optional<std::size_t> matching_rotation(const std::vector<double>& cycle, const std::vector<double>& canonical,
                                             double tol) {
    // Every start is tried, since a small difference can move the smallest rotation. With tol 0.2
    // and canonical 60, 90, 60.1, 150, the cycle 60.1, 90, 60, 150 matches at start 0, though its
    // own smallest rotation starts at 2.
    const std::size_t k = cycle.size();
    if (k == 0) return 0;
    std::optional<std::size_t> best;
    double best_difference = 0.0;
    for (std::size_t r = 0; r < k; ++r) {
        double difference = 0.0;
        for (std::size_t i = 0; i < k && difference <= tol; ++i) {
            difference = std::max(difference, std::fabs(cycle[(r + i) % k] - canonical[i]));
        }
        if (difference <= tol && (!best || difference < best_difference)) {
            best = r;
            best_difference = difference;
        }
    }
    return best;
}

void check_tolerance(double tol) {
    // The finiteness test also stops NaN, which tol < 0.0 would let through.
    if (!std::isfinite(tol) || tol < 0.0) {
        throw std::invalid_argument("tolerancija ugla mora biti konačan broj 0 ili veći");
    }
}

// A new kind opened by cycle i.
void open_kind(const std::vector<std::vector<double>>& cycles, std::size_t i, CycleKinds& out,
               std::vector<std::vector<double>>& canonical) {
    const std::size_t r = smallest_rotation(cycles[i]);
    // The number is canonical's size before the push, so a kind's number stays its index in both
    // canonical and out.first.
    out.kind_of[i] = canonical.size();
    out.rotation[i] = r;
    out.first.push_back(i);
    canonical.push_back(rotated(cycles[i], r));
}

// ---------------------------------------------------------------------------
// The index of kinds: valence and the buckets of the largest and smallest
// angle. Two cycles that match have sorted angles within tol of each other, so
// their largest and their smallest angles lie within tol, in neighbouring
// buckets of width at least tol.

struct BucketKey {
    std::size_t valence;
    std::int64_t largest;
    std::int64_t smallest;
    bool operator==(const BucketKey&) const = default;
};

struct BucketHash {
    std::size_t operator()(const BucketKey& k) const {
        std::uint64_t h = k.valence * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(k.largest) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.smallest) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// The bucket of x; values are clamped first, which keeps the order, so that
// the bucket number always fits.
std::int64_t bucket(double x, double cell) {
    // x must not be NaN, which has no integer value. floor rounds down on both sides of zero, so
    // buckets there are equally wide; with cell 0.5, 72.3 falls in bucket 144.
    return static_cast<std::int64_t>(std::floor(std::clamp(x, -1e9, 1e9) / cell));
}

}  // namespace

std::vector<Point3> vertex_axes(const std::vector<Point3>& vertices, const std::vector<TriangleIndices>& triangles) {
    std::vector<Point3> sums(vertices.size());
    for (const TriangleIndices& t : triangles) {
        for (std::size_t v : t) {
            if (v >= vertices.size()) {
                throw std::out_of_range("trougao navodi teme " + std::to_string(v + 1) + ", a temena ima " +
                                        std::to_string(vertices.size()));
            }
        }
        const Point3& a = vertices[t[0]];
        const Point3& b = vertices[t[1]];
        const Point3& c = vertices[t[2]];
        const Point3 normal = cross(b - a, c - a);
        const double length = norm(normal);
        // The negated test also catches NaN. A triangle without area has no normal, and dividing
        // by its length would spread NaN into the axes of its corners.
        if (!(length > 0.0) || !std::isfinite(length)) continue;
        const Point3 unit = normal / length;
        // Weighting by the corner angle makes the axis independent of how a flat face is cut: a
        // square's corner on the diagonal gets 45° + 45°, the same 90° as a corner in one
        // triangle.
        sums[t[0]] = sums[t[0]] + angle_radians(b - a, c - a) * unit;
        sums[t[1]] = sums[t[1]] + angle_radians(c - b, a - b) * unit;
        sums[t[2]] = sums[t[2]] + angle_radians(a - c, b - c) * unit;
    }
    const Point3 centroid = mean_position(vertices);
    std::vector<Point3> axes(vertices.size());
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        double length = norm(sums[v]);
        Point3 axis = sums[v];
        // A vertex whose normals cancel out also lands here, not just one without a usable
        // triangle.
        if (!(length > 0.0) || !std::isfinite(length)) {
            axis = vertices[v] - centroid;
            length = norm(axis);
        }
        axes[v] = (length > 0.0 && std::isfinite(length)) ? axis / length : Point3{0.0, 0.0, 1.0};
    }
    return axes;
}

double angle_between(const Point3& u, const Point3& v) { return angle_radians(u, v) * kDegrees + 0.0; }

double bend_angle(const Point3& connector, const Point3& other_end, const Point3& axis) {
    const Point3 v = other_end - connector;
    // axis must have unit length for along to be a distance. With v = (1, 0, -1) and axis (0, 0,
    // 1), along is -1 and the rest of v has length 1, giving atan2(1, 1) = 45°.
    const double along = dot(v, axis);
    // + 0.0 writes a strut lying in the plane as 0, never -0.
    return std::atan2(-along, norm(v - along * axis)) * kDegrees + 0.0;
}

double strut_roll(const Point3& a, const Point3& b, const Point3& axis_a, const Point3& axis_b) {
    const Point3 d = b - a;
    const double length = norm(d);
    const Point3 na = cross(d, axis_a);
    const Point3 nb = cross(d, axis_b);
    // For unit axes, norm(na) is length times the sine of the angle between strut and axis, so
    // this floor tests the angle alone, whatever the strut's length.
    const double floor = 1e-12 * length;
    if (!(length > 0.0) || !(norm(na) > floor) || !(norm(nb) > floor)) return 0.0;
    // na and nb are normals of the two planes and their cross product lies along d, so its dot
    // product with d carries the sign of the turn. For d = (2, 0, 0), axis_a = (0, 0, 1) and
    // axis_b = (0, 1, 0) the arguments are -4 and 0, giving -90°.
    return std::atan2(dot(cross(na, nb), d) / length, dot(na, nb)) * kDegrees + 0.0;
}

AroundAxis order_around_axis(const Point3& axis, const std::vector<Point3>& directions) {
    AroundAxis out;
    const std::size_t k = directions.size();
    if (k == 0) return out;
    // The reference direction u in the plane: the first strut with a projection,
    // or else the coordinate axis least aligned with the connector's axis.
    std::size_t reference = k;
    Point3 u{};
    for (std::size_t i = 0; i < k && reference == k; ++i) {
        const Point3 p = directions[i] - dot(directions[i], axis) * axis;
        if (norm(p) > 1e-12 * norm(directions[i])) {
            reference = i;
            u = p;
        }
    }
    if (reference == k) {
        const double ax = std::fabs(axis.x), ay = std::fabs(axis.y), az = std::fabs(axis.z);
        // The coordinate axis with the smallest component is at least about 54° from a unit axis,
        // so its projection cannot vanish before the division by norm(u).
        const Point3 e = (ax <= ay && ax <= az) ? Point3{1, 0, 0} : (ay <= az ? Point3{0, 1, 0} : Point3{0, 0, 1});
        u = e - dot(e, axis) * axis;
    }
    u = u / norm(u);
    const Point3 w = cross(axis, u);
    std::vector<double> azimuth(k);
    for (std::size_t i = 0; i < k; ++i) {
        double a = std::atan2(dot(directions[i], w), dot(directions[i], u)) * kDegrees;
        if (a < 0.0) a += 360.0;
        // A tiny negative angle plus 360 can round to exactly 360, which has to become 0.
        if (a >= 360.0) a -= 360.0;
        // Rounding could put the reference just below zero, hence near 360 and last in the order,
        // so it is set to exactly 0.
        azimuth[i] = i == reference ? 0.0 : a;
    }
    out.order.resize(k);
    std::iota(out.order.begin(), out.order.end(), std::size_t{0});
    std::stable_sort(out.order.begin(), out.order.end(),
                     [&](std::size_t i, std::size_t j) { return azimuth[i] < azimuth[j]; });
    out.gaps.resize(k);
    for (std::size_t i = 0; i + 1 < k; ++i) out.gaps[i] = azimuth[out.order[i + 1]] - azimuth[out.order[i]];
    // Closes the circle. Azimuths 0, 200, 90 give order 0, 2, 1 and gaps 90, 110, 160; a single
    // strut gets 0 + 360 - 0.
    out.gaps[k - 1] = (azimuth[out.order[0]] + 360.0) - azimuth[out.order[k - 1]];
    return out;
}

CycleKinds group_angle_cycles_exhaustive(const std::vector<std::vector<double>>& cycles, double tol) {
    check_tolerance(tol);
    CycleKinds out;
    out.kind_of.resize(cycles.size());
    out.rotation.resize(cycles.size());
    std::vector<std::vector<double>> canonical;
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        bool joined = false;
        // The loop stops at the first match, not the closest. A cycle with a non-finite angle
        // skips it and opens its own kind.
        for (std::size_t kind = 0; kind < canonical.size() && all_finite(cycles[i]) && !joined; ++kind) {
            if (canonical[kind].size() != cycles[i].size() || !all_finite(canonical[kind])) continue;
            if (const auto r = matching_rotation(cycles[i], canonical[kind], tol)) {
                out.kind_of[i] = kind;
                out.rotation[i] = *r;
                joined = true;
            }
        }
        if (!joined) open_kind(cycles, i, out, canonical);
    }
    return out;
}

CycleKinds group_angle_cycles(const std::vector<std::vector<double>>& cycles, double tol) {
    check_tolerance(tol);
    CycleKinds out;
    out.kind_of.resize(cycles.size());
    out.rotation.resize(cycles.size());
    std::vector<std::vector<double>> canonical;
    std::vector<std::vector<double>> sorted_angles;  // per kind
    std::unordered_map<BucketKey, std::vector<std::size_t>, BucketHash> index;
    const double cell = std::max(tol, 1e-6);
    // A little wider than tol, so that rounding in x - tol cannot miss a bucket.
    const double reach = tol * (1.0 + 1e-9) + 1e-9;
    std::vector<double> sorted;
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const std::vector<double>& cycle = cycles[i];
        const std::size_t k = cycle.size();
        std::optional<std::size_t> found;
        std::size_t found_rotation = 0;
        sorted = cycle;
        std::sort(sorted.begin(), sorted.end());
        const bool finite = all_finite(cycle);
        if (finite) {
            const double largest = k == 0 ? 0.0 : sorted.back();
            const double smallest = k == 0 ? 0.0 : sorted.front();
            // A kind is filed in one bucket, so the search covers the neighbours: with tol 0.5, a
            // largest angle of 72.3 looks from 71.8 to 72.8, buckets 143 to 145.
            for (std::int64_t bl = bucket(largest - reach, cell); bl <= bucket(largest + reach, cell); ++bl) {
                for (std::int64_t bs = bucket(smallest - reach, cell); bs <= bucket(smallest + reach, cell); ++bs) {
                    const auto it = index.find({k, bl, bs});
                    if (it == index.end()) continue;
                    for (std::size_t kind : it->second) {
                        // Buckets are not visited in kind order, so the search goes on after a
                        // match, but just for lower numbers. That yields the first kind, as in the
                        // exhaustive search.
                        if (found && kind >= *found) break;  // kinds in a bucket are ascending
                        bool close = true;
                        // A cheap filter: a rotation within tol implies sorted angles within tol,
                        // but not the reverse, so matching_rotation still decides. The lengths
                        // agree because k is part of the key.
                        for (std::size_t j = 0; j < k && close; ++j) {
                            close = std::fabs(sorted[j] - sorted_angles[kind][j]) <= tol;
                        }
                        if (!close) continue;
                        if (const auto r = matching_rotation(cycle, canonical[kind], tol)) {
                            found = kind;
                            found_rotation = *r;
                            break;
                        }
                    }
                }
            }
        }
        if (found) {
            out.kind_of[i] = *found;
            out.rotation[i] = found_rotation;
            continue;
        }
        open_kind(cycles, i, out, canonical);
        // A kind with a non-finite angle stays out of the index, so no later cycle can join it.
        if (finite) {
            const double largest = k == 0 ? 0.0 : sorted.back();
            const double smallest = k == 0 ? 0.0 : sorted.front();
            index[{k, bucket(largest, cell), bucket(smallest, cell)}].push_back(canonical.size() - 1);
        }
        // Done for every new kind, indexed or not, to keep sorted_angles[kind] in step with
        // canonical[kind].
        sorted_angles.push_back(sorted);
    }
    return out;
}

}  // namespace sarvel
