#pragma once
// A regular tetrahedron about the point (1, 2, 3), its faces turned outwards
// the way the surface stage turns them.

#include <vector>

#include "surface/triangles.h"

namespace sarvel::testing {

struct Tetrahedron {
    std::vector<Point3> vertices;
    std::vector<TriangleIndices> triangles;
};

inline Tetrahedron tetrahedron() {
    Tetrahedron t;
    t.vertices = {{2.0, 3.0, 4.0}, {2.0, 1.0, 2.0}, {0.0, 3.0, 2.0}, {0.0, 1.0, 4.0}};
    t.triangles = orient_outward_obj2stl({{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}, t.vertices);
    return t;
}

}  // namespace sarvel::testing
