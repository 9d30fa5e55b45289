#pragma once
// Shortest decimal form of numbers written as text.
//
// A real is written with the fewest significant digits that read back to the
// same value (same double, or same float for single-precision values).
// Zero and magnitudes in [1e-4, 1e16) use positional notation with at least one
// digit after the point (4.0, 0.5, -0.0, 0.0001); any other finite value uses
// exponent notation with a sign and at least two exponent digits (1e-05, 1e+16).
// Not-a-number is "nan", the infinities "inf" and "-inf".

#include <cstdint>
#include <string>

#include "common/point3.h"

namespace sarvel {

// Appends the shortest decimal form of a double to out.
void append_double(std::string& out, double value);
// Appends the shortest decimal form of a single-precision value to out.
void append_float(std::string& out, float value);
// Appends a whole number in plain decimal to out.
void append_int(std::string& out, std::int64_t value);

// Appends the coordinates of p as "x y z" in shortest decimal form, one space
// apart, with nothing before or after.
inline void append_xyz(std::string& out, const Point3& p) {
    append_double(out, p.x);
    out.push_back(' ');
    append_double(out, p.y);
    out.push_back(' ');
    append_double(out, p.z);
}
inline void append_xyz(std::string& out, const Point3f& p) {
    append_float(out, p.x);
    out.push_back(' ');
    append_float(out, p.y);
    out.push_back(' ');
    append_float(out, p.z);
}

// The same, returned as a new string.
std::string format_double(double value);
std::string format_float(float value);

}  // namespace sarvel
