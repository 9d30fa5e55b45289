#include "analysis/triangle_measures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace sarvel {
namespace {

Point3f minus(const Point3f& a, const Point3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3f negated(const Point3f& a) { return {-a.x, -a.y, -a.z}; }
float dot_f(const Point3f& a, const Point3f& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
float length_f(const Point3f& a) { return std::sqrt((a.x * a.x + a.y * a.y) + a.z * a.z); }

// |B - A|, |C - B|, |A - C| in corner order.
std::array<float, 3> edge_lengths(const Triangle& t) {
    return {length_f(minus(t[1], t[0])), length_f(minus(t[2], t[1])), length_f(minus(t[0], t[2]))};
}

// Ascending order with not-a-number after every number, so that sorting stays a
// strict weak ordering when a measure is undefined.
template <typename T>
std::array<T, 3> sorted_nan_last(std::array<T, 3> values) {
    std::sort(values.begin(), values.end(), [](T a, T b) {
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        return a < b;
    });
    return values;
}

float round4(float x) { return round_float_places(x, 1e4f); }

// std::to_chars with a fixed precision rounds the exact binary value, exact ties
// to even, and std::from_chars gives the nearest double: together the nearest
// multiple of 0.0001 as a double.
double round4(double x) {
    if (!std::isfinite(x)) return x;
    char buf[400];  // |x| < 1.8e308: at most 309 integer digits, a point and 4 decimals
    const auto written = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 4);
    double rounded = x;
    std::from_chars(buf, written.ptr, rounded);
    return rounded;
}

}  // namespace

float round_float_places(float x, float scale) {
    const float scaled = x * scale;
    const float whole = std::nearbyint(scaled);  // default rounding: ties to even
    return whole / scale;
}

std::array<float, 3> side_lengths(const Triangle& triangle) { return sorted_nan_last(edge_lengths(triangle)); }

double angle(const Point3f& u, const Point3f& v) {
    const float lengths = length_f(u) * length_f(v);
    float cosine = dot_f(u, v) / lengths;
    if (cosine < -1.0f) cosine = -1.0f;
    if (cosine > 1.0f) cosine = 1.0f;
    return std::acos(static_cast<double>(cosine)) * (180.0 / std::numbers::pi);
}

std::array<double, 3> angles(const Triangle& triangle) {
    const Point3f ab = minus(triangle[1], triangle[0]);
    const Point3f bc = minus(triangle[2], triangle[1]);
    const Point3f ca = minus(triangle[0], triangle[2]);
    return sorted_nan_last(
        std::array<double, 3>{angle(ab, negated(ca)), angle(bc, negated(ab)), angle(ca, negated(bc))});
}

double triangle_area(const Triangle& triangle) {
    const auto [a, b, c] = edge_lengths(triangle);
    const double s = static_cast<double>((a + b) + c) / 2.0;
    double p = s * (s - a) * (s - b) * (s - c);
    if (p < 0.0) p = 0.0;
    return std::sqrt(p);
}

std::array<float, 3> normalize_tuple(const std::array<float, 3>& lst) {
    return {round4(lst[0]), round4(lst[1]), round4(lst[2])};
}

std::array<double, 3> normalize_tuple(const std::array<double, 3>& lst) {
    return {round4(lst[0]), round4(lst[1]), round4(lst[2])};
}

}  // namespace sarvel
