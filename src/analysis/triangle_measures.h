#pragma once
// Measures of one triangle read from an STL file: side lengths, interior angles
// and area, and the rounding of measures to 4 decimal places that makes them
// comparable as a type key.
//
// The corners are single precision, and so is everything computed from them up
// to the angle cosines: edge vectors, lengths (sqrt((x*x + y*y) + z*z)), dot
// products ((x1*x2 + y1*y2) + z1*z2), the product of two lengths and their
// quotient. The arc cosine, degrees, Heron's product and its square root are
// double precision.

#include <array>

#include "common/point3.h"

namespace sarvel {

// Three corners A, B, C in stored order, single precision as read from the STL.
using Triangle = std::array<Point3f, 3>;

// Takes a triangle; gives |B - A|, |C - B|, |A - C| sorted ascending.
// An undefined length (not a number) sorts last.
std::array<float, 3> side_lengths(const Triangle& triangle);

// Takes two edge vectors; gives the angle between them in degrees: the
// single-precision cosine u.v / (|u| * |v|) clamped to [-1, 1], then
// acos in double times 180/pi. A zero-length vector gives not-a-number.
double angle(const Point3f& u, const Point3f& v);

// Takes a triangle; gives its interior angles at A, B and C in degrees, sorted
// ascending. Undefined angles (a corner coincident with another) sort last.
std::array<double, 3> angles(const Triangle& triangle);

// Takes a triangle; gives its area by Heron's formula on the unsorted lengths:
// s = double((a + b) + c) / 2, p = s * (s - a) * (s - b) * (s - c) in double,
// a negative p counted as 0, the area sqrt(p).
double triangle_area(const Triangle& triangle);

// Takes a single-precision x and a power of ten scale (1e4f, 1e8f, exact in
// float); gives x rounded to that many decimal places in single precision:
// float(x * scale), to the nearest whole number with ties to even, then
// float(that / scale).
float round_float_places(float x, float scale);

// Takes single-precision values; gives each rounded to 4 decimal places in
// single precision: float(x * 1e4), to the nearest whole number with ties to
// even, then float(that / 1e4). Order is kept.
std::array<float, 3> normalize_tuple(const std::array<float, 3>& lst);

// Takes double values; gives each as the double nearest to the multiple of
// 0.0001 that is nearest to the exact value (ties to the even multiple).
// Order is kept; not-a-number and infinities are returned unchanged.
std::array<double, 3> normalize_tuple(const std::array<double, 3>& lst);

}  // namespace sarvel
