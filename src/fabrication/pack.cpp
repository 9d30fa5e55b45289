/*
 * Turns vertices, edges and triangles into numbered struts and connectors and groups both into
 * kinds. The sorted list of strut ends sets the numbering: strut s is the same strut in that list,
 * in the incidence table and in the pack. Connectors are added first without a kind, because
 * struts refer to them by number; struts then get lengths, bends, kinds and dihedral angles.
 * Connector kinds come last, from the angle cycles around each axis, and fill in the strut order
 * that the earlier steps left empty.
 */
#include "fabrication/pack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "fabrication/connectors.h"

namespace sarvel {
namespace {

// Zero cannot mark a missing angle, since two panels in one plane really have a dihedral of 0.
// Comparisons with this value are false, so it has to be tested with std::isnan.
constexpr double kNoDihedral = std::numeric_limits<double>::quiet_NaN();
// The largest std::size_t, which no index into these vectors can reach.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The strut joining a and b (in either order) in the ascending list, or kNone.
std::size_t find_strut(const std::vector<StrutEnds>& ends, std::size_t a, std::size_t b) {
    // Ends are stored with the smaller vertex first, so a search for (7, 2) must look for {2, 7}.
    const StrutEnds key{std::min(a, b), std::max(a, b)};
    const auto it = std::lower_bound(ends.begin(), ends.end(), key);
    // lower_bound gives the first pair not below the key, which may be a different strut, hence
    // the comparison.
    return (it != ends.end() && *it == key) ? static_cast<std::size_t>(it - ends.begin()) : kNone;
}

// Counts the triangles along every strut and gives each strut's dihedral
// angle: between the unit normals of its two triangles, not a number for any
// other count.
void add_panels(const std::vector<Point3>& vertices, const std::vector<TriangleIndices>& triangles,
                const std::vector<StrutEnds>& ends, std::vector<Strut>& struts) {
    // Room for two normals per strut; further triangles are counted but their normals are not
    // kept.
    std::vector<std::array<Point3, 2>> normals(struts.size());
    for (const TriangleIndices& t : triangles) {
        const Point3 n = cross(vertices[t[1]] - vertices[t[0]], vertices[t[2]] - vertices[t[0]]);
        const double length = norm(n);
        // A triangle without area has no normal and gets the zero vector, which avoids a division
        // by zero. It still counts as a panel along its struts.
        const Point3 unit = length > 0.0 ? n / length : Point3{};
        for (std::size_t k = 0; k < 3; ++k) {
            // The remainder closes the triangle: its sides run 0-1, 1-2 and 2-0. A side that is
            // not among the struts is passed over.
            const std::size_t s = find_strut(ends, t[k], t[(k + 1) % 3]);
            if (s == kNone) continue;
            // The count so far serves as the index of the free slot, so it must be raised only
            // after the normal is stored.
            if (struts[s].panels < 2) normals[s][struts[s].panels] = unit;
            ++struts[s].panels;
        }
    }
    for (std::size_t s = 0; s < struts.size(); ++s) {
        // A strut on the rim has one panel and so no dihedral; nor has one where three or more
        // panels meet.
        struts[s].dihedral = struts[s].panels == 2 ? angle_between(normals[s][0], normals[s][1]) : kNoDihedral;
    }
}

// The kinds table of the struts, their kind numbers given.
std::vector<StrutKind> strut_kind_table(const std::vector<Strut>& struts) {
    std::size_t kinds = 0;
    // Kind numbers start at 0, so the highest one plus 1 is the table's size; without struts the
    // table stays empty.
    for (const Strut& s : struts) kinds = std::max(kinds, s.kind + 1);
    std::vector<std::size_t> order(struts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Ascending length within a kind puts the shortest strut first and the longest last, which the
    // loop below relies on. The index breaks ties, so the order, and with it the rounding of the
    // totals, is the same on each run.
    std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        if (struts[i].kind != struts[j].kind) return struts[i].kind < struts[j].kind;
        if (struts[i].length != struts[j].length) return struts[i].length < struts[j].length;
        return i < j;
    });
    std::vector<StrutKind> table(kinds);
    for (std::size_t k = 0; k < kinds; ++k) {
        table[k].name = kind_name(k);
        table[k].dihedral_min = table[k].dihedral_max = kNoDihedral;
    }
    for (std::size_t i : order) {
        const Strut& s = struts[i];
        StrutKind& kind = table[s.kind];
        const double bend_low = std::min(s.bend[0], s.bend[1]);
        const double bend_high = std::max(s.bend[0], s.bend[1]);
        // The first strut of a kind seeds the bend range. Without this the initial 0.0 would stay
        // as the minimum even if no strut bends that little.
        if (kind.count == 0) {
            kind.shortest = s.length;
            kind.bend_min = bend_low;
            kind.bend_max = bend_high;
        }
        // Overwritten for each strut; the last one in ascending order leaves the longest length.
        kind.longest = s.length;
        kind.total += s.length;
        kind.bend_min = std::min(kind.bend_min, bend_low);
        kind.bend_max = std::max(kind.bend_max, bend_high);
        if (!std::isnan(s.dihedral)) {
            // The first real angle has to replace the not-a-number start outright, because
            // std::min with that as its first argument would return it unchanged.
            kind.dihedral_min = std::isnan(kind.dihedral_min) ? s.dihedral : std::min(kind.dihedral_min, s.dihedral);
            kind.dihedral_max = std::isnan(kind.dihedral_max) ? s.dihedral : std::max(kind.dihedral_max, s.dihedral);
        }
        ++kind.count;
    }
    // Needs at least one strut under each kind number; an unused number would give 0 / 0, which is
    // not a number.
    for (StrutKind& kind : table) kind.mean = kind.total / static_cast<double>(kind.count);
    return table;
}

void check_length_tolerance(double tol) {
    // Not-a-number passes the test tol < 0.0, so the finiteness test is what rejects it.
    if (!std::isfinite(tol) || tol < 0.0) {
        throw std::invalid_argument("tolerancija dužine mora biti konačan broj 0 ili veći");
    }
}

// The distinct struts of the edges, after checking the tolerances and that
// every strut names a vertex that exists.
std::vector<StrutEnds> checked_struts(std::size_t vertex_count, const std::vector<MergedEdge>& edges,
                                      double length_tol, double angle_tol) {
    check_length_tolerance(length_tol);
    if (!std::isfinite(angle_tol) || angle_tol < 0.0) {
        throw std::invalid_argument("tolerancija ugla mora biti konačan broj 0 ili veći");
    }
    std::vector<StrutEnds> ends = distinct_struts(edges);
    for (const StrutEnds& e : ends) {
        // Checking the larger end is enough, as the smaller one is then in range too. The message
        // counts vertices from 1.
        if (e[1] >= vertex_count) {
            throw std::out_of_range("ivica navodi teme " + std::to_string(e[1] + 1) + ", a temena ima " +
                                    std::to_string(vertex_count));
        }
    }
    return ends;
}

// Which struts meet at each vertex: those of vertex v are
// incident[first[v]] to incident[first[v + 1] - 1], in strut order.
struct Incidence {
    std::vector<std::size_t> first;
    std::vector<std::size_t> incident;
};

// Counts the struts per vertex, turns the counts into start positions, then files each strut under
// both ends. For three vertices and the struts {0, 1} and {0, 2}, the degrees are 2, 1, 1, first
// is 0, 2, 3, 4 and incident is 0, 1, 0, 1.
Incidence incidence_of(std::size_t vertex_count, const std::vector<StrutEnds>& ends) {
    std::vector<std::size_t> degree(vertex_count, 0);
    for (const StrutEnds& e : ends) {
        ++degree[e[0]];
        ++degree[e[1]];
    }
    Incidence out;
    // The extra entry gives the last vertex an end to its range as well; a vertex without struts
    // has an empty range.
    out.first.assign(vertex_count + 1, 0);
    for (std::size_t v = 0; v < vertex_count; ++v) out.first[v + 1] = out.first[v] + degree[v];
    out.incident.resize(out.first.back());
    // Write positions are a copy, because first must keep the starts while the ranges fill up.
    std::vector<std::size_t> filled(out.first.begin(), out.first.end() - 1);
    for (std::size_t s = 0; s < ends.size(); ++s) {
        out.incident[filled[ends[s][0]]++] = s;
        out.incident[filled[ends[s][1]]++] = s;
    }
    return out;
}

// Adds a connector for every vertex with a strut, in vertex order; gives the
// connector of each vertex (kNone for a vertex without a strut).
std::vector<std::size_t> add_connectors(const std::vector<Point3>& vertices, const std::vector<Point3>& axes,
                                        const Incidence& incidence, FabricationPack& pack) {
    std::vector<std::size_t> connector_of(vertices.size(), kNone);
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        // Unused vertices take no number, so connector numbers have no gaps: if only vertex 1 of
        // three has no strut, connector_of is 0, kNone, 1.
        if (incidence.first[v + 1] == incidence.first[v]) continue;
        connector_of[v] = pack.connectors.size();
        Connector c;
        c.vertex = v;
        c.position = vertices[v];
        c.axis = axes[v];
        pack.connectors.push_back(std::move(c));
    }
    return connector_of;
}

// Adds the struts with their lengths, bends, kinds and panels, and the kinds table.
void add_struts(const std::vector<Point3>& vertices, const std::vector<Point3>& axes,
                const std::vector<TriangleIndices>& triangles, const std::vector<StrutEnds>& ends,
                const std::vector<std::size_t>& connector_of, double length_tol, FabricationPack& pack) {
    pack.struts.resize(ends.size());
    std::vector<double> lengths(ends.size());
    for (std::size_t s = 0; s < ends.size(); ++s) {
        Strut& strut = pack.struts[s];
        const std::size_t a = ends[s][0], b = ends[s][1];
        strut.ends = ends[s];
        // Neither entry can be kNone, since both ends have at least this strut.
        strut.connectors = {connector_of[a], connector_of[b]};
        strut.length = lengths[s] = norm(vertices[b] - vertices[a]);
        // Each end is measured looking along the strut away from it and against its own axis, so
        // the two bends may differ.
        strut.bend = {bend_angle(vertices[a], vertices[b], axes[a]), bend_angle(vertices[b], vertices[a], axes[b])};
    }
    const std::vector<std::size_t> kinds = group_lengths(lengths, length_tol);
    for (std::size_t s = 0; s < ends.size(); ++s) pack.struts[s].kind = kinds[s];
    // Must come before the kinds table, which reads the dihedral angles as well as the kinds set
    // just above.
    add_panels(vertices, triangles, ends, pack.struts);
    pack.strut_kinds = strut_kind_table(pack.struts);
}

// The struts around each connector in order around its axis, and the angle cycles between them.
struct Cycles {
    std::vector<std::vector<double>> gaps;
    std::vector<std::vector<std::size_t>> orders;
};

Cycles connector_cycles(const std::vector<Point3>& vertices, const std::vector<StrutEnds>& ends,
                        const Incidence& incidence, const FabricationPack& pack) {
    Cycles out;
    out.gaps.resize(pack.connectors.size());
    out.orders.resize(pack.connectors.size());
    std::vector<Point3> directions;
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        const std::size_t v = pack.connectors[c].vertex;
        directions.clear();
        for (std::size_t k = incidence.first[v]; k < incidence.first[v + 1]; ++k) {
            const StrutEnds& e = ends[incidence.incident[k]];
            // Points from this vertex to the strut's other end, whichever of the two ends the
            // vertex is.
            directions.push_back(vertices[e[0] == v ? e[1] : e[0]] - vertices[v]);
        }
        AroundAxis around = order_around_axis(pack.connectors[c].axis, directions);
        // The order comes back as positions in directions. Those were filled in incidence order,
        // so adding the vertex's start turns each position into a strut number.
        for (std::size_t& i : around.order) i = incidence.incident[incidence.first[v] + i];
        out.orders[c] = std::move(around.order);
        out.gaps[c] = std::move(around.gaps);
    }
    return out;
}

// Groups the connectors into kinds, numbered by valence, then by their first
// connector, and gives every connector its kind and its struts and angles from
// the kind's start.
void add_connector_kinds(const Cycles& cycles, double angle_tol, FabricationPack& pack) {
    const CycleKinds grouped = group_angle_cycles(cycles.gaps, angle_tol);
    std::vector<std::size_t> kind_order(grouped.first.size());
    std::iota(kind_order.begin(), kind_order.end(), std::size_t{0});
    // A stable sort keeps groups of equal valence in the order they were found. Groups with
    // valences 6, 6, 5 give kind_order 2, 0, 1, and renumbered, its inverse, becomes 1, 2, 0.
    std::stable_sort(kind_order.begin(), kind_order.end(), [&](std::size_t i, std::size_t j) {
        return cycles.gaps[grouped.first[i]].size() < cycles.gaps[grouped.first[j]].size();
    });
    std::vector<std::size_t> renumbered(kind_order.size());
    pack.connector_kinds.resize(kind_order.size());
    for (std::size_t k = 0; k < kind_order.size(); ++k) {
        renumbered[kind_order[k]] = k;
        ConnectorKind& kind = pack.connector_kinds[k];
        const std::size_t first = grouped.first[kind_order[k]];
        kind.name = 'C';
        kind.name += std::to_string(k + 1);
        kind.valence = cycles.gaps[first].size();
        for (std::size_t i = 0; i < kind.valence; ++i) {
            // Reads the cycle from the group's rotation and wraps at the end: gaps 60, 70, 50 with
            // rotation 2 become 50, 60, 70.
            kind.angles.push_back(cycles.gaps[first][(grouped.rotation[first] + i) % kind.valence]);
        }
    }
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        Connector& connector = pack.connectors[c];
        connector.kind = renumbered[grouped.kind_of[c]];
        ++pack.connector_kinds[connector.kind].count;
        const std::size_t k = cycles.gaps[c].size();
        const std::size_t r = grouped.rotation[c];
        // Struts and angles are turned by the same amount, so angles[i] stays the gap between
        // struts[i] and the next, and connectors of one kind can be compared place by place.
        for (std::size_t i = 0; i < k; ++i) {
            connector.struts.push_back(cycles.orders[c][(r + i) % k]);
            connector.angles.push_back(cycles.gaps[c][(r + i) % k]);
        }
    }
}

}  // namespace

FabricationPack build_fabrication_pack(const std::vector<Point3>& vertices, const std::vector<MergedEdge>& edges,
                                       const std::vector<TriangleIndices>& triangles, double length_tol,
                                       double angle_tol) {
    const std::vector<StrutEnds> ends = checked_struts(vertices.size(), edges, length_tol, angle_tol);
    const std::vector<Point3> axes = vertex_axes(vertices, triangles);  // checks the triangles' vertices
    const Incidence incidence = incidence_of(vertices.size(), ends);
    FabricationPack pack;
    const std::vector<std::size_t> connector_of = add_connectors(vertices, axes, incidence, pack);
    add_struts(vertices, axes, triangles, ends, connector_of, length_tol, pack);
    // The cycles read the vertex and axis of connectors already in the pack and are returned as a
    // separate value, so the pack can then be changed freely.
    add_connector_kinds(connector_cycles(vertices, ends, incidence, pack), angle_tol, pack);
    return pack;
}

}  // namespace sarvel
