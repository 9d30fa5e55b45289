/*
 * Supplies the numbers and colours behind the colour modes: mode names, a continuous colour ramp
 * with the values and range to feed it, and the merging of triangle types into parts by side
 * length. For a continuous scale, per-triangle values go through value_range, whose ends then
 * serve scale_color. Merging builds a new grouping and leaves its input unchanged.
 */
#include "view/colour_modes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <map>
#include <stdexcept>

namespace sarvel::view {

std::string colour_mode_name(ColourMode mode) {
    switch (mode) {
        case ColourMode::type:
            return "Po tipu";
        case ColourMode::panel_part:
            return "Po delu panela";
        case ColourMode::quality:
            return "Po kvalitetu";
        case ColourMode::strut_part:
            return "Po delu štapa";
        case ColourMode::utilisation:
            return "Iskorišćenost";
    }
    return {};
}

// Maps the value to a position from 0 to 4 along the stops and blends the two neighbours. For 15
// on a scale of 0 to 40, t is 0.375 and the position 1.5, halfway between stops 1 and 2, giving
// (46, 114, 140).
Rgb scale_color(double value, double low, double high) {
    // Five stops of a perceptually even ramp that also reads in grey.
    static constexpr std::array<std::array<double, 3>, 5> stops = {{
        {68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};
    if (std::isnan(value) || std::isnan(low) || std::isnan(high)) return Rgb{128, 128, 128};
    double t = 0.5;
    if (high > low) t = (value - low) / (high - low);
    // The negated test also turns a NaN quotient, such as infinity over infinity, into 0 before it
    // is cast to an index.
    if (!(t >= 0.0)) t = 0.0;
    if (t > 1.0) t = 1.0;
    const double position = t * static_cast<double>(stops.size() - 1);
    std::size_t k = static_cast<std::size_t>(position);
    // At t = 1 the position is 4, so k steps back to 3 and f becomes 1; otherwise stops[k + 1]
    // would run past the end.
    if (k >= stops.size() - 1) k = stops.size() - 2;
    const double f = position - static_cast<double>(k);
    const auto channel = [&](std::size_t c) {
        return static_cast<unsigned char>(std::lround(stops[k][c] + f * (stops[k + 1][c] - stops[k][c])));
    };
    return Rgb{channel(0), channel(1), channel(2)};
}

std::vector<double> smallest_angles(const std::vector<Triangle>& triangles) {
    std::vector<double> result;
    result.reserve(triangles.size());
    // Degenerate triangles keep their entry, so result positions match the triangle list.
    for (const Triangle& t : triangles) result.push_back(angles(t)[0]);
    return result;
}

ValueRange value_range(const std::vector<double>& values) {
    ValueRange range;
    bool any = false;
    for (double v : values) {
        if (std::isnan(v)) continue;
        // Without the any flag the initial 0 would count as a value, and {5, 9} would give a low
        // end of 0.
        if (!any || v < range.low) range.low = v;
        if (!any || v > range.high) range.high = v;
        any = true;
    }
    return range;
}

namespace {

bool within(const TypeKey& a, const TypeKey& b, double tol) {
    for (std::size_t k = 0; k < 3; ++k) {
        if (!(std::fabs(static_cast<double>(a.lengths[k]) - static_cast<double>(b.lengths[k])) <= tol)) return false;
    }
    return true;
}

}  // namespace

// Each type is compared with a part's first type only, so matches do not chain. With tol 0.01 and
// shortest sides 1.000, 1.008 and 1.016, other sides equal, the second type joins part 1 but the
// third opens part 2.
TriangleGrouping merge_types_by_length(const TriangleGrouping& grouping, double tol) {
    if (!(tol >= 0.0) || !std::isfinite(tol)) throw std::invalid_argument("tolerancija dužine mora biti 0 ili više");
    // The map gives ascending type numbers, which decides which type opens a part. Its pointers
    // refer into grouping.groups, which must outlive the loop.
    std::map<int, const TypeGroup*> types;
    for (const TypeGroup& g : grouping.groups) types[g.type_number] = &g;
    // Parts are found through buckets of the shortest side, each tol wide (at
    // tol 0, one bucket per exact length), so thousands of types stay fast.
    const auto bucket_of = [tol](float length) -> long long {
        if (tol == 0.0) return static_cast<long long>(std::bit_cast<std::uint32_t>(length));
        const double b = std::floor(static_cast<double>(length) / tol);
        // The clamp keeps the quotient within the range of long long, since a tiny tol can make it
        // huge.
        return static_cast<long long>(std::clamp(b, -1e17, 1e17));
    };
    // Lengths within tol can fall on either side of a bucket border: at tol 0.01, 1.009 is in
    // bucket 100 and 1.011 in 101. So both neighbours are searched too.
    const long long reach = tol > 0.0 ? 1 : 0;
    std::map<long long, std::vector<std::size_t>> buckets;  // bucket -> parts (positions in result.groups)
    TriangleGrouping result;
    std::map<int, int> part_of_type;
    for (const auto& [type_number, group] : types) {
        const TypeKey& key = group->key;
        const bool measurable =
            std::isfinite(key.lengths[0]) && std::isfinite(key.lengths[1]) && std::isfinite(key.lengths[2]);
        // The position one past the last part means no match yet.
        std::size_t found = result.groups.size();
        if (measurable) {
            const long long b = bucket_of(key.lengths[0]);
            for (long long nb = b - reach; nb <= b + reach; ++nb) {
                const auto it = buckets.find(nb);
                if (it == buckets.end()) continue;
                for (std::size_t p : it->second) {
                    // Buckets are not visited in part order, so the lowest matching position is
                    // kept to find the earliest part.
                    if (p < found && within(result.groups[p].key, key, tol)) found = p;
                }
            }
        }
        if (found == result.groups.size()) {
            // Types with non-finite lengths stay out of the buckets, so no later type can join
            // them.
            if (measurable) buckets[bucket_of(key.lengths[0])].push_back(found);
            result.groups.push_back(TypeGroup{key, static_cast<int>(found) + 1});
        }
        const int part = static_cast<int>(found) + 1;
        part_of_type[type_number] = part;
    }
    result.labels.reserve(grouping.labels.size());
    for (int type : grouping.labels) {
        const auto it = part_of_type.find(type);
        // A label whose type has no group becomes 0, which is no part's number.
        result.labels.push_back(it == part_of_type.end() ? 0 : it->second);
    }
    for (const auto& [type_number, stats] : grouping.group_stats) {
        const auto it = part_of_type.find(type_number);
        if (it == part_of_type.end()) continue;
        TypeStats& total = result.group_stats[it->second];
        total.count += stats.count;
        total.area += stats.area;
    }
    return result;
}

}  // namespace sarvel::view
