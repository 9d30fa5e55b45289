#pragma once
// The fabrication pack of a surface: its struts with their kinds, bend and
// dihedral angles, and its connectors with their axes, strut order and kinds.
// The cut-list tables written from it are in fabrication/pack_tables.h.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/point3.h"
#include "fabrication/struts.h"
#include "surface/triangles.h"

namespace sarvel {

struct Strut {
    StrutEnds ends{};                     // merged vertices, the smaller first
    std::array<std::size_t, 2> connectors{};  // the connectors at ends[0] and ends[1]
    double length = 0.0;
    std::size_t kind = 0;
    std::array<double, 2> bend{};  // bend angle at each end, degrees (see bend_angle)
    double dihedral = 0.0;         // angle between the outward normals of its two panels,
                                   // degrees; not a number unless exactly two panels meet along it
    std::size_t panels = 0;        // number of triangles along it
};

struct StrutKind {
    std::string name;  // A, B, ...
    std::size_t count = 0;
    double shortest = 0.0, longest = 0.0;
    double total = 0.0;  // sum of its lengths in ascending order
    double mean = 0.0;   // total / count
    double bend_min = 0.0, bend_max = 0.0;          // over both ends of its struts
    double dihedral_min = 0.0, dihedral_max = 0.0;  // over its struts that have one; else not a number
};

struct Connector {
    std::size_t vertex = 0;  // merged vertex
    Point3 position{};
    Point3 axis{};                     // unit, outward
    std::vector<std::size_t> struts;   // counter-clockwise around the axis, from the kind's start
    std::vector<double> angles;        // angles[i]: from struts[i] to the next, degrees
    std::size_t kind = 0;
};

struct ConnectorKind {
    std::string name;  // C1, C2, ... (čvor)
    std::size_t valence = 0;
    std::size_t count = 0;
    std::vector<double> angles;  // the canonical angle sequence of its first connector
};

struct FabricationPack {
    std::vector<Strut> struts;        // in ascending order of their ends
    std::vector<StrutKind> strut_kinds;  // in ascending length
    std::vector<Connector> connectors;   // merged vertices with a strut, in vertex order
    std::vector<ConnectorKind> connector_kinds;  // by valence, then by first connector
};

// Takes the merged vertices, the cleaned edges, the outward triangles and the
// two tolerances (strut length in metres, connector angle in degrees, each
// finite and 0 or more); gives the pack. Struts are the distinct edges
// (distinct_struts), grouped with group_lengths. Connector axes come from
// vertex_axes, bend angles from bend_angle at each end, dihedral angles from
// the unit normals of the two triangles along a strut. The angles around a
// connector are grouped with group_angle_cycles; kinds are named C1, C2, ...
// in order of valence, then of their first connector. Throws
// std::invalid_argument for a tolerance out of range and std::out_of_range
// when an edge or triangle names a vertex that does not exist.
FabricationPack build_fabrication_pack(const std::vector<Point3>& vertices, const std::vector<MergedEdge>& edges,
                                       const std::vector<TriangleIndices>& triangles, double length_tol,
                                       double angle_tol);

}  // namespace sarvel
