/*
 * Turns a fabrication pack and its triangles into the parts a workshop makes: struts, panels and
 * hubs. Setbacks are worked out per connector slot, struts are grouped by kind, bends and
 * setbacks, panels then look up the strut part along each side, and hubs read the strut parts, end
 * numbers and setbacks. Grouping compares a piece with the first member of a part, not with an
 * average, so the order of visiting decides the groups and their numbers. Lengths are metres here,
 * while the strut width and given setback in the options are millimetres.
 */
#include "fabrication/parts.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "fabrication/connectors.h"
#include "fabrication/fixed_decimals.h"

namespace sarvel {
namespace {

// The largest std::size_t, so it compares greater than every real part number, which the search in
// panel_parts relies on.
constexpr std::size_t kNoPart = static_cast<std::size_t>(-1);

void check_width(double value, const std::string& field) {
    if (!std::isfinite(value) || value < 0.0) {
        throw std::invalid_argument(field + " mora biti konačan broj 0 ili veći");
    }
}

void check_tolerance(double value, const std::string& what) {
    if (!std::isfinite(value) || value < 0.0) {
        throw std::invalid_argument("tolerancija " + what + " mora biti konačan broj 0 ili veći");
    }
}

// A strut's bends as end 1 (the larger) and end 2.
std::array<double, 2> ordered_bends(const Strut& s) {
    // On equal bends the first end counts as end 1. strut_parts makes the same >= test for end1,
    // and the two must agree, or bends and setbacks would be paired with different ends.
    return s.bend[0] >= s.bend[1] ? s.bend : std::array<double, 2>{s.bend[1], s.bend[0]};
}

double roll_of(const FabricationPack& pack, const Strut& s) {
    const Connector& a = pack.connectors[s.connectors[0]];
    const Connector& b = pack.connectors[s.connectors[1]];
    return strut_roll(a.position, b.position, a.axis, b.axis);
}

// The unit directions of the struts from connector c, in its order around the axis.
std::vector<Point3> strut_directions(const FabricationPack& pack, std::size_t c) {
    const Connector& connector = pack.connectors[c];
    std::vector<Point3> directions(connector.struts.size());
    for (std::size_t i = 0; i < directions.size(); ++i) {
        const Strut& s = pack.struts[connector.struts[i]];
        const std::size_t other = s.connectors[0] == c ? s.connectors[1] : s.connectors[0];
        const Point3 d = pack.connectors[other].position - connector.position;
        // The result keeps the index of connector.struts, so it can be used alongside
        // connector.angles. Two joined connectors must not share a position, or this divides by
        // zero.
        directions[i] = d / norm(d);
    }
    return directions;
}

// The smallest angle from direction i to another of the directions, degrees; 180 alone.
double nearest_direction_angle(const std::vector<Point3>& directions, std::size_t i) {
    double smallest = 180.0;
    for (std::size_t j = 0; j < directions.size(); ++j) {
        if (j != i) smallest = std::min(smallest, angle_between(directions[i], directions[j]));
    }
    return smallest;
}

// ---------------------------------------------------------------------------
// Panels.

// The sides of a triangle of corners a, b, c: a to b, b to c, c to a.
std::array<double, 3> sides_of(const std::array<Point3, 3>& c) {
    return {norm(c[1] - c[0]), norm(c[2] - c[1]), norm(c[0] - c[2])};
}

bool sorted_sides_match(std::array<double, 3> a, std::array<double, 3> b, double tol) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    for (std::size_t k = 0; k < 3; ++k) {
        if (!(std::fabs(a[k] - b[k]) <= tol)) return false;
    }
    return true;
}

// True when b, read from some corner in its own order, matches a within tol.
bool cyclic_sides_match(const std::array<double, 3>& a, const std::array<double, 3>& b, double tol) {
    // r is the corner at which b is read first. For a = 5, 4, 3 and b = 3, 5, 4 the shift r = 1
    // matches, while the mirrored b = 5, 3, 4 fails at every shift if tol is below 1.
    for (std::size_t r = 0; r < 3; ++r) {
        bool close = true;
        for (std::size_t k = 0; k < 3 && close; ++k) close = std::fabs(a[k] - b[(k + r) % 3]) <= tol;
        if (close) return true;
    }
    return false;
}

// The triangle's corners from the corner before its longest side (the first
// longest on a tie), keeping their order.
std::array<std::size_t, 3> from_longest_side(const TriangleIndices& t, const std::array<double, 3>& sides) {
    std::size_t k = 0;
    for (std::size_t i = 1; i < 3; ++i) {
        if (sides[i] > sides[k]) k = i;
    }
    return {t[k], t[(k + 1) % 3], t[(k + 2) % 3]};
}

// The flat outline of sides s: corner 0 at the origin, side 0 along +x, the
// third corner above.
std::array<Point3, 3> flat_outline(const std::array<double, 3>& s) {
    // By the law of cosines, sides 5, 4, 3 give x = (25 + 9 - 16) / 10 = 1.8 and y = sqrt(9 -
    // 3.24) = 2.4. The clamp to 0 keeps rounding in a flat triangle from putting a negative number
    // under the root.
    const double x = ((s[0] * s[0] + s[2] * s[2]) - s[1] * s[1]) / (2.0 * s[0]);
    const double y = std::sqrt(std::max(0.0, s[2] * s[2] - x * x));
    return {Point3{0.0, 0.0, 0.0}, Point3{s[0], 0.0, 0.0}, Point3{x, y, 0.0}};
}

// The outline moved in by d on every side: scaled about its incentre.
std::array<Point3, 3> inset_outline(const std::array<Point3, 3>& c, const std::array<double, 3>& s, double d,
                                    const std::string& part) {
    if (d == 0.0) return c;
    const double perimeter = (s[0] + s[1]) + s[2];
    // Each corner weighted by the side opposite it; 2 * area / perimeter.
    const Point3 incentre = (((s[1] * c[0]) + (s[2] * c[1])) + (s[0] * c[2])) / perimeter;
    const double inradius = (s[0] * c[2].y) / perimeter;
    // At d equal to the inradius the outline would shrink to a point and beyond it the scale would
    // be negative, so both are refused; the negated test refuses NaN as well.
    if (!(d < inradius)) {
        throw std::invalid_argument("Širina štapa (mm): pola širine štapa (" + fixed_text(d * 1000.0, 1) +
                                    " mm) nije manje od poluprečnika upisanog kruga ploče " + part + " (" +
                                    fixed_text(inradius * 1000.0, 1) + " mm)");
    }
    // Scaling about the incentre moves the three sides inwards by the same distance. Sides 5, 4, 3
    // have incentre (2, 1) and inradius 1, so d = 0.1 gives scale 0.9 and corner 0 goes to (0.2,
    // 0.1).
    const double scale = (inradius - d) / inradius;
    std::array<Point3, 3> out{};
    for (std::size_t k = 0; k < 3; ++k) out[k] = incentre + scale * (c[k] - incentre);
    return out;
}

// The strut joining a and b in the pack's ascending struts.
std::size_t strut_between(const FabricationPack& pack, std::size_t a, std::size_t b) {
    // The binary search needs pack.struts sorted by ends, each with its smaller connector number
    // first, hence min and max here.
    const StrutEnds key{std::min(a, b), std::max(a, b)};
    const auto it = std::lower_bound(pack.struts.begin(), pack.struts.end(), key,
                                     [](const Strut& s, const StrutEnds& k) { return s.ends < k; });
    if (it == pack.struts.end() || it->ends != key) {
        throw std::invalid_argument("trougao ima stranicu " + std::to_string(a + 1) + "-" + std::to_string(b + 1) +
                                    " koja nije štap");
    }
    return static_cast<std::size_t>(it - pack.struts.begin());
}

// Fills a new part's shape from its first triangle.
PanelPart open_panel_part(const std::vector<Point3>& vertices, const TriangleIndices& t, std::size_t index,
                          const FabricationPack& pack, const StrutParts& struts, double inset) {
    PanelPart part;
    part.name = 'P';
    part.name += std::to_string(index + 1);
    // The corners are rotated first and the sides measured again afterwards, so that sides,
    // outline, bevels and strut parts all count from the longest side.
    part.corners = from_longest_side(t, sides_of({vertices[t[0]], vertices[t[1]], vertices[t[2]]}));
    part.sides = sides_of({vertices[part.corners[0]], vertices[part.corners[1]], vertices[part.corners[2]]});
    part.outline = flat_outline(part.sides);
    part.inset = inset_outline(part.outline, part.sides, inset, part.name);
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t s = strut_between(pack, part.corners[k], part.corners[(k + 1) % 3]);
        const double dihedral = pack.struts[s].dihedral;
        // The panel takes half of the dihedral angle, so 20 degrees gives a bevel of 10. NaN,
        // where a strut has no such angle, becomes 0 and does not spread into the labels.
        part.bevel[k] = std::isnan(dihedral) ? 0.0 : 0.5 * dihedral;
        part.strut_part[k] = struts.part_of[s];
    }
    return part;
}

}  // namespace

void check_part_options(const PartOptions& options) {
    check_tolerance(options.length_tol, "dužine");
    check_tolerance(options.angle_tol, "ugla");
    check_width(options.strut_width, "Širina štapa (mm)");
    check_width(options.system.given_setback, "Odstupanje čvora (mm)");
}

// Gives each strut's two setbacks in metres, indexed like strut.connectors and not by end 1 and
// end 2. They are worked out on the first connector of each kind and copied to the others by slot
// position, which relies on connectors of a kind listing their struts in matching order.
std::vector<std::array<double, 2>> strut_end_setbacks(const FabricationPack& pack, const ConnectorSystem& system) {
    std::vector<std::array<double, 2>> out(pack.struts.size(), {0.0, 0.0});
    // Per connector kind, the setback of each slot, by position around the kind's first connector.
    std::vector<std::vector<double>> by_position(pack.connector_kinds.size());
    std::vector<bool> opened(by_position.size(), false);
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        const std::size_t kind = pack.connectors[c].kind;
        if (opened[kind]) continue;
        opened[kind] = true;
        const std::vector<Point3> d = strut_directions(pack, c);
        for (std::size_t i = 0; i < d.size(); ++i) {
            by_position[kind].push_back(strut_end_setback(system, nearest_direction_angle(d, i)) / 1000.0);
        }
    }
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        const Connector& connector = pack.connectors[c];
        const std::vector<double>& setbacks = by_position[connector.kind];
        // The second bound covers a connector with more struts than the first of its kind; the
        // extra slots keep setback 0.
        for (std::size_t i = 0; i < connector.struts.size() && i < setbacks.size(); ++i) {
            const Strut& strut = pack.struts[connector.struts[i]];
            out[connector.struts[i]][strut.connectors[0] == c ? 0 : 1] = setbacks[i];
        }
    }
    return out;
}

// Visits the struts in a fixed sorted order and puts each into the first part of its kind that it
// matches, or opens a new one. Averages are taken at the end, once the members are known, so they
// do not influence the matching.
StrutParts strut_parts(const FabricationPack& pack, double angle_tol,
                       const std::vector<std::array<double, 2>>& setbacks, double length_tol) {
    check_tolerance(angle_tol, "ugla");
    check_tolerance(length_tol, "dužine");
    const std::size_t n = pack.struts.size();
    if (setbacks.size() != n) {
        throw std::invalid_argument("odstupanja su data za " + std::to_string(setbacks.size()) + " štapova, a ima ih " +
                                    std::to_string(n));
    }
    StrutParts out;
    out.part_of.assign(n, kNoPart);
    out.end1.assign(n, 0);
    out.setbacks = setbacks;
    std::vector<std::array<double, 2>> bends(n), ends(n);  // by end 1 and end 2
    for (std::size_t s = 0; s < n; ++s) {
        bends[s] = ordered_bends(pack.struts[s]);
        out.end1[s] = pack.struts[s].bend[0] >= pack.struts[s].bend[1] ? 0 : 1;
        ends[s] = {setbacks[s][out.end1[s]], setbacks[s][1 - out.end1[s]]};
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Part numbers follow from this order. The strut index as last key settles ties, which
    // std::sort would otherwise leave in no fixed order. Struts of a kind become neighbours, which
    // kind_start needs.
    std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        if (pack.struts[i].kind != pack.struts[j].kind) return pack.struts[i].kind < pack.struts[j].kind;
        if (bends[i] != bends[j]) return bends[i] < bends[j];
        return i < j;
    });
    std::vector<std::size_t> first;  // each part's first strut
    std::size_t kind_start = 0;      // the first part of the current kind
    for (std::size_t s : order) {
        const Strut& strut = pack.struts[s];
        if (out.parts.empty() || out.parts.back().kind != strut.kind) kind_start = out.parts.size();
        std::size_t found = kNoPart;
        for (std::size_t p = kind_start; p < out.parts.size() && found == kNoPart; ++p) {
            const std::array<double, 2>& b = out.parts[p].bend;
            const std::array<double, 2>& e = ends[first[p]];
            // Comparing with the part's first strut keeps a part from creeping along a chain: with
            // tolerance 0.5, a bend of 10.4 joins 10.0, but 10.8 opens a part of its own although
            // it is near 10.4.
            if (std::fabs(b[0] - bends[s][0]) <= angle_tol && std::fabs(b[1] - bends[s][1]) <= angle_tol &&
                std::fabs(e[0] - ends[s][0]) <= length_tol && std::fabs(e[1] - ends[s][1]) <= length_tol) {
                found = p;
            }
        }
        if (found == kNoPart) {
            found = out.parts.size();
            StrutPart part;
            part.kind = strut.kind;
            part.name = 'S';  // assigned, then appended: GCC 12 warns falsely on "S" + std::string
            part.name += std::to_string(found + 1);
            part.bend = bends[s];
            part.roll = part.roll_min = part.roll_max = roll_of(pack, strut);
            out.parts.push_back(std::move(part));
            first.push_back(s);
        }
        const double roll = roll_of(pack, strut);
        out.parts[found].roll_min = std::min(out.parts[found].roll_min, roll);
        out.parts[found].roll_max = std::max(out.parts[found].roll_max, roll);
        out.part_of[s] = found;
        out.parts[found].struts.push_back(s);
    }
    for (StrutPart& part : out.parts) {
        std::sort(part.struts.begin(), part.struts.end());
        double total = 0.0, end1 = 0.0, end2 = 0.0;
        for (std::size_t s : part.struts) {
            total += pack.struts[s].length;
            end1 += ends[s][0];
            end2 += ends[s][1];
        }
        // A part is opened together with its first strut, so count is at least 1.
        const double count = static_cast<double>(part.struts.size());
        part.length = total / count;
        part.setback = {end1 / count, end2 / count};
        // Length 1.2 with setbacks 0.05 and 0.04 leaves 1.11. The result can be zero or negative;
        // check_cut_lengths refuses that.
        part.cut_length = (part.length - part.setback[0]) - part.setback[1];
    }
    return out;
}

// Throws for the first part with nothing left to cut, naming the setting concerned: the given
// setback, or else the choice of hub system. workshop_parts does not call it, so a caller that
// needs the check runs it on the result.
void check_cut_lengths(const StrutParts& struts, const ConnectorSystem& system) {
    for (const StrutPart& part : struts.parts) {
        if (part.cut_length > 0.0) continue;
        const std::string field = system.kind == HubSystem::given ? "Odstupanje čvora (mm)" : "Sistem čvorova";
        throw std::invalid_argument(field + ": štap " + part.name + " je dug " + fixed_text(part.length * 1000.0, 1) +
                                    " mm između centara čvorova, a čvorovi uzimaju " +
                                    fixed_text(part.setback[0] * 1000.0, 1) + " mm i " +
                                    fixed_text(part.setback[1] * 1000.0, 1) +
                                    " mm na krajevima, pa ne ostaje ništa za sečenje");
    }
}

namespace {

// Finds the part a triangle of the given sides joins: the first part, in
// part order, whose first triangle's sides match (see panel_parts).
using FindPanelPart = std::function<std::size_t(const std::array<double, 3>& sides)>;

// Groups the triangles into panel parts, asking find for each triangle's part
// and telling added of every part it opens.
std::vector<PanelPart> group_panels(const std::vector<Point3>& vertices, const std::vector<TriangleIndices>& triangles,
                                    const FabricationPack& pack, const StrutParts& struts, const PartOptions& options,
                                    const FindPanelPart& find,
                                    const std::function<void(const std::array<double, 3>&)>& added) {
    check_part_options(options);
    // Millimetres to metres, then half: struts 40 mm wide inset a panel by 0.02 m.
    const double inset = 0.5 * (options.strut_width / 1000.0);
    std::vector<PanelPart> parts;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const TriangleIndices& t = triangles[i];
        for (std::size_t v : t) {
            // Has to come before sides_of, whose arguments read the vertices unchecked.
            if (v >= vertices.size()) throw std::out_of_range("trougao navodi teme " + std::to_string(v + 1));
        }
        const std::array<double, 3> sides = sides_of({vertices[t[0]], vertices[t[1]], vertices[t[2]]});
        std::size_t found = find(sides);
        if (found == kNoPart) {
            found = parts.size();
            parts.push_back(open_panel_part(vertices, t, found, pack, struts, inset));
            // Called once per new part, right after it is added, so the caller's list of first
            // sides stays in step: entry p belongs to part p.
            added(sides);
        }
        parts[found].triangles.push_back(i);
    }
    return parts;
}

// One-sided panels may only be rotated onto each other; otherwise a panel may be turned over as
// well.
bool panel_match(const std::array<double, 3>& first, const std::array<double, 3>& sides, const PartOptions& o) {
    return o.one_sided ? cyclic_sides_match(first, sides, o.length_tol) : sorted_sides_match(first, sides, o.length_tol);
}

// A cell of the index of parts by their sorted sides.
using SideCell = std::array<std::int64_t, 3>;

struct SideCellHash {
    std::size_t operator()(const SideCell& c) const {
        std::size_t h = 0;
        for (const std::int64_t v : c) h = h * 1000003u ^ std::hash<std::int64_t>{}(v);
        return h;
    }
};

}  // namespace

// Gives each triangle the lowest-numbered part it matches, but looks only in nearby cells of the
// index instead of at all parts.
std::vector<PanelPart> panel_parts(const std::vector<Point3>& vertices, const std::vector<TriangleIndices>& triangles,
                                   const FabricationPack& pack, const StrutParts& struts, const PartOptions& options) {
    // Sides that match, cyclically or sorted, match sorted: each part is
    // indexed under its first triangle's sorted sides in cells a little wider
    // than the tolerance, so a match lies in the same or a neighbouring cell.
    const double cell = std::max(options.length_tol * (1.0 + 1e-9), 1e-12);
    std::unordered_map<SideCell, std::vector<std::size_t>, SideCellHash> index;
    std::vector<std::array<double, 3>> first_sides;  // per part, in its first triangle's own order
    const auto cell_of = [cell](std::array<double, 3> sides) {
        std::sort(sides.begin(), sides.end());
        SideCell c{};
        for (std::size_t k = 0; k < 3; ++k) c[k] = static_cast<std::int64_t>(std::floor(sides[k] / cell));
        return c;
    };
    const auto find = [&](const std::array<double, 3>& sides) {
        if (!(sides[0] < 1e15 && sides[1] < 1e15 && sides[2] < 1e15)) {  // beyond any cell: compare with all
            for (std::size_t p = 0; p < first_sides.size(); ++p) {
                if (panel_match(first_sides[p], sides, options)) return p;
            }
            return kNoPart;
        }
        const SideCell c = cell_of(sides);
        std::size_t found = kNoPart;
        for (std::int64_t i = -1; i <= 1; ++i) {
            for (std::int64_t j = -1; j <= 1; ++j) {
                for (std::int64_t k = -1; k <= 1; ++k) {
                    const auto it = index.find({c[0] + i, c[1] + j, c[2] + k});
                    if (it == index.end()) continue;
                    for (const std::size_t p : it->second) {
                        // Cells are not visited in part order, so the smallest matching number is
                        // kept; stopping at the first hit could choose a later part and change the
                        // grouping.
                        if (p < found && panel_match(first_sides[p], sides, options)) found = p;
                    }
                }
            }
        }
        return found;
    };
    const auto added = [&](const std::array<double, 3>& sides) {
        // The number is taken before the push. Sides too large for a cell still get their entry in
        // first_sides, which keeps its positions equal to the part numbers.
        const std::size_t part = first_sides.size();
        first_sides.push_back(sides);
        if (sides[0] < 1e15 && sides[1] < 1e15 && sides[2] < 1e15) index[cell_of(sides)].push_back(part);
    };
    return group_panels(vertices, triangles, pack, struts, options, find, added);
}

std::vector<PanelPart> panel_parts_exhaustive(const std::vector<Point3>& vertices,
                                              const std::vector<TriangleIndices>& triangles,
                                              const FabricationPack& pack, const StrutParts& struts,
                                              const PartOptions& options) {
    std::vector<std::array<double, 3>> first_sides;
    // Scans the parts in ascending order and stops at the first match, so the lowest number wins.
    // The time grows with triangles times parts.
    const auto find = [&](const std::array<double, 3>& sides) {
        for (std::size_t p = 0; p < first_sides.size(); ++p) {
            if (panel_match(first_sides[p], sides, options)) return p;
        }
        return kNoPart;
    };
    return group_panels(vertices, triangles, pack, struts, options, find,
                        [&](const std::array<double, 3>& sides) { first_sides.push_back(sides); });
}

// Makes one hub per connector kind, with its slots read from the first connector of that kind. The
// struts argument must come from the same pack, since its tables are read by strut number.
std::vector<HubPart> hub_parts(const FabricationPack& pack, const StrutParts& struts) {
    std::vector<HubPart> hubs(pack.connector_kinds.size());
    std::vector<bool> opened(hubs.size(), false);
    for (std::size_t k = 0; k < hubs.size(); ++k) {
        hubs[k].name = pack.connector_kinds[k].name;
        hubs[k].kind = k;
        hubs[k].valence = pack.connector_kinds[k].valence;
        hubs[k].count = pack.connector_kinds[k].count;
    }
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        const Connector& connector = pack.connectors[c];
        if (opened[connector.kind]) continue;
        opened[connector.kind] = true;
        HubPart& hub = hubs[connector.kind];
        hub.connector = c;
        const std::size_t n = connector.struts.size();
        // Unit directions of the struts from the connector, in order around the axis.
        const std::vector<Point3> directions = strut_directions(pack, c);
        std::size_t up = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (directions[i].z > directions[up].z) up = i;
        }
        // The hub's frame: z the axis, x towards slot 1 in the plane across it.
        const Point3 z = connector.axis;
        Point3 x = directions.empty() ? Point3{} : directions[up] - dot(directions[up], z) * z;
        // The projection vanishes when there are no struts or the chosen one runs along the axis.
        // A coordinate axis then stands in, y if z leans close to x, so that it cannot be parallel
        // to z.
        if (!(norm(x) > 1e-12)) {
            const Point3 e = std::fabs(z.x) < 0.9 ? Point3{1.0, 0.0, 0.0} : Point3{0.0, 1.0, 0.0};
            x = e - dot(e, z) * z;
        }
        x = x / norm(x);
        const Point3 y = cross(z, x);
        for (std::size_t j = 0; j < n; ++j) {
            // Walks on around the axis from the highest strut: with up = 3 and n = 5 the order is
            // 3, 4, 0, 1, 2.
            const std::size_t i = (up + j) % n;
            const std::size_t s = connector.struts[i];
            const Strut& strut = pack.struts[s];
            // end is the strut's stored end, 0 or 1, while strut_end is 1 for the end with the
            // larger bend and 2 for the other. With end1 = 1, stored end 1 becomes 1 and stored
            // end 0 becomes 2.
            const std::size_t end = strut.connectors[0] == c ? 0 : 1;
            HubSlot slot;
            slot.strut = s;
            slot.strut_part = struts.part_of[s];
            slot.strut_end = end == struts.end1[s] ? 1 : 2;
            slot.bend = strut.bend[end];
            slot.angle_to_next = connector.angles[i];
            slot.nearest = nearest_direction_angle(directions, i);
            slot.setback = s < struts.setbacks.size() ? struts.setbacks[s][end] : 0.0;
            const Point3& d = directions[i];
            slot.direction = {dot(d, x), dot(d, y), dot(d, z)};
            hub.slots.push_back(slot);
        }
    }
    return hubs;
}

WorkshopParts workshop_parts(const std::vector<Point3>& vertices, const std::vector<TriangleIndices>& triangles,
                             const FabricationPack& pack, const PartOptions& options) {
    // Checked before the setbacks are computed, as strut_end_setbacks makes no check of its own.
    check_part_options(options);
    WorkshopParts out;
    out.struts = strut_parts(pack, options.angle_tol, strut_end_setbacks(pack, options.system), options.length_tol);
    out.panels = panel_parts(vertices, triangles, pack, out.struts, options);
    out.hubs = hub_parts(pack, out.struts);
    return out;
}

}  // namespace sarvel
