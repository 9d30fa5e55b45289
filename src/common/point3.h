#pragma once
// Point3: a point or vector of three doubles, with the small vector algebra the
// stages share. Sums are formed left to right so results are the same everywhere.

#include <cmath>

namespace sarvel {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Point3 operator+(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point3 operator-(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point3 operator*(double s, const Point3& a) { return {s * a.x, s * a.y, s * a.z}; }
inline Point3 operator/(const Point3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline bool operator==(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Dot product (x1*x2 + y1*y2) + z1*z2.
inline double dot(const Point3& a, const Point3& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

// Cross product a x b.
inline Point3 cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Euclidean length sqrt((x*x + y*y) + z*z).
inline double norm(const Point3& a) { return std::sqrt((a.x * a.x + a.y * a.y) + a.z * a.z); }

// A point of three single-precision coordinates, as stored in an STL file.
struct Point3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline bool operator==(const Point3f& a, const Point3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace sarvel
