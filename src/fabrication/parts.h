#pragma once
// Workshop parts: the struts, panels and hubs a maker cuts or prints. A part
// is a set of pieces that are made alike and can take each other's place.
//
// Lengths are in metres (the dome's units), angles in degrees; the workshop
// outputs turn lengths into millimetres.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/point3.h"
#include "fabrication/connector_system.h"
#include "fabrication/part_options.h"
#include "fabrication/pack.h"
#include "surface/triangles.h"

namespace sarvel {

struct StrutPart {
    std::string name;                // S1, S2, ... by kind, then in the order they were opened
    std::size_t kind = 0;            // strut kind
    std::vector<std::size_t> struts;  // ascending
    double length = 0.0;             // centre to centre: the mean of its struts' lengths
    std::array<double, 2> setback{};  // end 1 and end 2: the mean of its struts' setbacks there
    double cut_length = 0.0;         // length - setback[0] - setback[1]
    std::array<double, 2> bend{};    // end 1 (the larger) and end 2 of its first strut
    double roll = 0.0;               // of its first strut (see strut_roll)
    double roll_min = 0.0, roll_max = 0.0;  // over its struts: a strut and its mirror
                                            // image have opposite rolls
};

struct StrutParts {
    std::vector<StrutPart> parts;      // by kind, then in the order they were opened
    std::vector<std::size_t> part_of;  // the part of every strut
    std::vector<std::size_t> end1;     // for every strut, 0 or 1: which of its ends is end 1
    std::vector<std::array<double, 2>> setbacks;  // for every strut, at ends[0] and ends[1], metres
};

// Takes the pack and a connector system; gives, for every strut, the setback
// at ends[0] and ends[1] in metres: the distance from the hub's centre to the
// strut's end face. Every hub of a connector kind is made alike, from its
// first connector: a strut end's setback is that of its slot there
// (strut_end_setback at the slot's smallest angle to another slot).
// O(Σ valence²).
std::vector<std::array<double, 2>> strut_end_setbacks(const FabricationPack& pack, const ConnectorSystem& system);

// Takes the pack, the angle tolerance (finite, 0 or more), every strut's
// setbacks (strut_end_setbacks) and the length tolerance in metres (finite,
// 0 or more); gives the strut parts. Within each kind, the struts are taken by
// their larger bend, then their smaller bend, then their number; each joins
// the first part of its kind whose first strut's bends, larger with larger
// and smaller with smaller, differ from its own by at most the angle
// tolerance (so a strut may be turned end for end), and whose setbacks at end
// 1 and end 2 differ from its own by at most the length tolerance, or else
// opens a part. End 1 of a strut is the end with the larger bend (ends[0] on
// a tie). Throws std::invalid_argument for a value out of range.
StrutParts strut_parts(const FabricationPack& pack, double angle_tol,
                       const std::vector<std::array<double, 2>>& setbacks, double length_tol = 0.001);

// Takes the strut parts and the system they were set back for; throws
// std::invalid_argument naming the field that decides ("Odstupanje čvora
// (mm)" for the given system, "Sistem čvorova" otherwise), the part, its
// centre length and its two setbacks when a part leaves nothing to cut.
void check_cut_lengths(const StrutParts& struts, const ConnectorSystem& system);

struct PanelPart {
    std::string name;                     // P1, P2, ...
    std::vector<std::size_t> triangles;   // ascending
    std::array<std::size_t, 3> corners{};  // its first triangle's vertices, counter-clockwise
                                           // seen from outside, side 0 the longest
    std::array<double, 3> sides{};        // side k runs from corner k to corner k + 1
    std::array<Point3, 3> outline{};      // laid flat in z = 0: corner 0 at the origin, side 0
                                          // along +x, counter-clockwise (the outer face up)
    std::array<Point3, 3> inset{};        // the outline moved in by half the strut width on each side
    std::array<double, 3> bevel{};        // per side: half the strut's dihedral angle, 0 on the rim
    std::array<std::size_t, 3> strut_part{};  // per side: the strut part along it
};

// Takes the merged vertices, the outward triangles, the pack built from them,
// its strut parts and the options; gives the panel parts, numbered in the
// order of their first triangle. In triangle order, each triangle joins the
// first part whose first triangle's sides match its own within the length
// tolerance, or else opens a part. Sides match when, sorted, they differ by
// at most the tolerance; one-sided, when they do so in their order around
// the outer face from some corner, so that a triangle and its mirror image
// are different parts unless the triangle is symmetric. The parts are found
// through an index of their sorted sides in cells of the tolerance, so the
// cost grows about linearly with the triangles. Throws
// std::invalid_argument naming "Širina štapa (mm)" when half the strut width
// is not smaller than a part's inradius, and for a value out of range.
std::vector<PanelPart> panel_parts(const std::vector<Point3>& vertices, const std::vector<TriangleIndices>& triangles,
                                   const FabricationPack& pack, const StrutParts& struts, const PartOptions& options);

// The same grouping comparing each triangle with every part in turn, O(n²);
// the reference that the indexed grouping must match.
std::vector<PanelPart> panel_parts_exhaustive(const std::vector<Point3>& vertices,
                                              const std::vector<TriangleIndices>& triangles,
                                              const FabricationPack& pack, const StrutParts& struts,
                                              const PartOptions& options);

struct HubSlot {
    std::size_t strut = 0;       // the strut in it at the kind's first connector
    std::size_t strut_part = 0;
    std::size_t strut_end = 0;   // which end of the strut part sits in it: 1 or 2
    double bend = 0.0;           // the strut's bend at the hub
    double angle_to_next = 0.0;  // around the axis to the next slot
    double nearest = 180.0;      // the smallest angle to another slot's direction, degrees
    double setback = 0.0;        // hub centre to the strut's end face, metres
    Point3 direction{};          // unit, in the hub's frame: z along the axis,
                                 // x towards slot 1's projection, y = z x x
};

struct HubPart {
    std::string name;  // the connector kind's name: C1, C2, ...
    std::size_t kind = 0;
    std::size_t valence = 0;
    std::size_t count = 0;
    std::size_t connector = 0;   // the kind's first connector, whose slots are given
    std::vector<HubSlot> slots;  // counter-clockwise around the axis seen from outside, from
                                 // slot 1: the one whose strut points most nearly up (+z)
};

// Takes the pack and its strut parts; gives one hub part per connector kind,
// in kind order, each slot with the setback its strut has there.
std::vector<HubPart> hub_parts(const FabricationPack& pack, const StrutParts& struts);

// All the parts of a pack.
struct WorkshopParts {
    StrutParts struts;
    std::vector<PanelPart> panels;
    std::vector<HubPart> hubs;
};

// Takes the merged vertices, the outward triangles, the pack built from them
// and the options; gives every part. Throws as the three functions above do.
WorkshopParts workshop_parts(const std::vector<Point3>& vertices, const std::vector<TriangleIndices>& triangles,
                             const FabricationPack& pack, const PartOptions& options);

// Takes the options; throws std::invalid_argument naming the field
// ("Širina štapa (mm)", "Odstupanje čvora (mm)") of a width or given setback
// that is not a finite number 0 or more, or a tolerance out of range.
void check_part_options(const PartOptions& options);

}  // namespace sarvel
