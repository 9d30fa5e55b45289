#include "fabrication/pack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "common/number_format.h"
#include "fabrication/connectors.h"

namespace sarvel {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The strut joining a and b (in either order) in the ascending list, or kNone.
std::size_t find_strut(const std::vector<StrutEnds>& ends, std::size_t a, std::size_t b) {
    const StrutEnds key{std::min(a, b), std::max(a, b)};
    const auto it = std::lower_bound(ends.begin(), ends.end(), key);
    return (it != ends.end() && *it == key) ? static_cast<std::size_t>(it - ends.begin()) : kNone;
}

// Counts the triangles along every strut and gives each strut's dihedral
// angle: between the unit normals of its two triangles, not a number for any
// other count.
void add_panels(const std::vector<Point3>& vertices, const std::vector<TriangleIndices>& triangles,
                const std::vector<StrutEnds>& ends, std::vector<Strut>& struts) {
    std::vector<std::array<Point3, 2>> normals(struts.size());
    for (const TriangleIndices& t : triangles) {
        const Point3 n = cross(vertices[t[1]] - vertices[t[0]], vertices[t[2]] - vertices[t[0]]);
        const double length = norm(n);
        const Point3 unit = length > 0.0 ? n / length : Point3{};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t s = find_strut(ends, t[k], t[(k + 1) % 3]);
            if (s == kNone) continue;
            if (struts[s].panels < 2) normals[s][struts[s].panels] = unit;
            ++struts[s].panels;
        }
    }
    for (std::size_t s = 0; s < struts.size(); ++s) {
        struts[s].dihedral = struts[s].panels == 2 ? angle_between(normals[s][0], normals[s][1]) : kNan;
    }
}

// The kinds table of the struts, their kind numbers given.
std::vector<StrutKind> strut_kind_table(const std::vector<Strut>& struts) {
    std::size_t kinds = 0;
    for (const Strut& s : struts) kinds = std::max(kinds, s.kind + 1);
    std::vector<std::size_t> order(struts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        if (struts[i].kind != struts[j].kind) return struts[i].kind < struts[j].kind;
        if (struts[i].length != struts[j].length) return struts[i].length < struts[j].length;
        return i < j;
    });
    std::vector<StrutKind> table(kinds);
    for (std::size_t k = 0; k < kinds; ++k) {
        table[k].name = kind_name(k);
        table[k].dihedral_min = table[k].dihedral_max = kNan;
    }
    for (std::size_t i : order) {
        const Strut& s = struts[i];
        StrutKind& kind = table[s.kind];
        const double bend_low = std::min(s.bend[0], s.bend[1]);
        const double bend_high = std::max(s.bend[0], s.bend[1]);
        if (kind.count == 0) {
            kind.shortest = s.length;
            kind.bend_min = bend_low;
            kind.bend_max = bend_high;
        }
        kind.longest = s.length;
        kind.total += s.length;
        kind.bend_min = std::min(kind.bend_min, bend_low);
        kind.bend_max = std::max(kind.bend_max, bend_high);
        if (!std::isnan(s.dihedral)) {
            kind.dihedral_min = std::isnan(kind.dihedral_min) ? s.dihedral : std::min(kind.dihedral_min, s.dihedral);
            kind.dihedral_max = std::isnan(kind.dihedral_max) ? s.dihedral : std::max(kind.dihedral_max, s.dihedral);
        }
        ++kind.count;
    }
    for (StrutKind& kind : table) kind.mean = kind.total / static_cast<double>(kind.count);
    return table;
}

void check_length_tolerance(double tol) {
    if (!std::isfinite(tol) || tol < 0.0) {
        throw std::invalid_argument("tolerancija dužine mora biti konačan broj 0 ili veći");
    }
}

// ---------------------------------------------------------------------------
// CSV pieces.

void field(std::string& out, double value) {
    out.push_back(',');
    append_double(out, value);
}

// An empty field for a value that is not a number.
void optional_field(std::string& out, double value) {
    out.push_back(',');
    if (!std::isnan(value)) append_double(out, value);
}

void count_field(std::string& out, std::size_t value) {
    out.push_back(',');
    append_int(out, static_cast<std::int64_t>(value));
}

}  // namespace

FabricationPack build_fabrication_pack(const std::vector<Point3>& vertices, const std::vector<MergedEdge>& edges,
                                       const std::vector<TriangleIndices>& triangles, double length_tol,
                                       double angle_tol) {
    check_length_tolerance(length_tol);
    if (!std::isfinite(angle_tol) || angle_tol < 0.0) {
        throw std::invalid_argument("tolerancija ugla mora biti konačan broj 0 ili veći");
    }
    const std::vector<StrutEnds> ends = distinct_struts(edges);
    for (const StrutEnds& e : ends) {
        if (e[1] >= vertices.size()) {
            throw std::out_of_range("ivica navodi teme " + std::to_string(e[1] + 1) + ", a temena ima " +
                                    std::to_string(vertices.size()));
        }
    }
    const std::vector<Point3> axes = vertex_axes(vertices, triangles);  // checks the triangles' vertices

    FabricationPack pack;
    // Connectors: the vertices with a strut, in vertex order, and the struts at each.
    std::vector<std::size_t> degree(vertices.size(), 0);
    for (const StrutEnds& e : ends) {
        ++degree[e[0]];
        ++degree[e[1]];
    }
    std::vector<std::size_t> connector_of(vertices.size(), kNone);
    std::vector<std::size_t> first_incident(vertices.size() + 1, 0);
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        first_incident[v + 1] = first_incident[v] + degree[v];
        if (degree[v] == 0) continue;
        connector_of[v] = pack.connectors.size();
        Connector c;
        c.vertex = v;
        c.position = vertices[v];
        c.axis = axes[v];
        pack.connectors.push_back(std::move(c));
    }
    std::vector<std::size_t> incident(first_incident.back());
    std::vector<std::size_t> filled(first_incident.begin(), first_incident.end() - 1);
    for (std::size_t s = 0; s < ends.size(); ++s) {
        incident[filled[ends[s][0]]++] = s;
        incident[filled[ends[s][1]]++] = s;
    }

    // Struts.
    pack.struts.resize(ends.size());
    std::vector<double> lengths(ends.size());
    for (std::size_t s = 0; s < ends.size(); ++s) {
        Strut& strut = pack.struts[s];
        const std::size_t a = ends[s][0], b = ends[s][1];
        strut.ends = ends[s];
        strut.connectors = {connector_of[a], connector_of[b]};
        strut.length = lengths[s] = norm(vertices[b] - vertices[a]);
        strut.bend = {bend_angle(vertices[a], vertices[b], axes[a]), bend_angle(vertices[b], vertices[a], axes[b])};
    }
    const std::vector<std::size_t> kinds = group_lengths(lengths, length_tol);
    for (std::size_t s = 0; s < ends.size(); ++s) pack.struts[s].kind = kinds[s];
    add_panels(vertices, triangles, ends, pack.struts);
    pack.strut_kinds = strut_kind_table(pack.struts);

    // The struts around each connector and the connector kinds.
    std::vector<std::vector<double>> cycles(pack.connectors.size());
    std::vector<std::vector<std::size_t>> orders(pack.connectors.size());
    std::vector<Point3> directions;
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        const std::size_t v = pack.connectors[c].vertex;
        directions.clear();
        for (std::size_t k = first_incident[v]; k < first_incident[v + 1]; ++k) {
            const StrutEnds& e = ends[incident[k]];
            directions.push_back(vertices[e[0] == v ? e[1] : e[0]] - vertices[v]);
        }
        AroundAxis around = order_around_axis(axes[v], directions);
        for (std::size_t& i : around.order) i = incident[first_incident[v] + i];
        orders[c] = std::move(around.order);
        cycles[c] = std::move(around.gaps);
    }
    const CycleKinds grouped = group_angle_cycles(cycles, angle_tol);

    // Kinds by valence, then by their first connector.
    std::vector<std::size_t> kind_order(grouped.first.size());
    std::iota(kind_order.begin(), kind_order.end(), std::size_t{0});
    std::stable_sort(kind_order.begin(), kind_order.end(), [&](std::size_t i, std::size_t j) {
        return cycles[grouped.first[i]].size() < cycles[grouped.first[j]].size();
    });
    std::vector<std::size_t> renumbered(kind_order.size());
    pack.connector_kinds.resize(kind_order.size());
    for (std::size_t k = 0; k < kind_order.size(); ++k) {
        renumbered[kind_order[k]] = k;
        ConnectorKind& kind = pack.connector_kinds[k];
        const std::size_t first = grouped.first[kind_order[k]];
        kind.name = 'K';
        kind.name += std::to_string(k + 1);
        kind.valence = cycles[first].size();
        for (std::size_t i = 0; i < kind.valence; ++i) {
            kind.angles.push_back(cycles[first][(grouped.rotation[first] + i) % kind.valence]);
        }
    }
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        Connector& connector = pack.connectors[c];
        connector.kind = renumbered[grouped.kind_of[c]];
        ++pack.connector_kinds[connector.kind].count;
        const std::size_t k = cycles[c].size();
        const std::size_t r = grouped.rotation[c];
        for (std::size_t i = 0; i < k; ++i) {
            connector.struts.push_back(orders[c][(r + i) % k]);
            connector.angles.push_back(cycles[c][(r + i) % k]);
        }
    }
    return pack;
}

std::string struts_csv_text(const FabricationPack& pack) {
    std::string out =
        "Vrste štapova\n"
        "Vrsta,Dužina (m),Najkraći (m),Najduži (m),Broj,Ukupna dužina (m),Najmanji ugao savijanja (°),"
        "Najveći ugao savijanja (°),Najmanji diedralni ugao (°),Najveći diedralni ugao (°)\n";
    for (const StrutKind& kind : pack.strut_kinds) {
        out += kind.name;
        field(out, kind.mean);
        field(out, kind.shortest);
        field(out, kind.longest);
        count_field(out, kind.count);
        field(out, kind.total);
        field(out, kind.bend_min);
        field(out, kind.bend_max);
        optional_field(out, kind.dihedral_min);
        optional_field(out, kind.dihedral_max);
        out.push_back('\n');
    }
    out +=
        "\nŠtapovi\n"
        "Štap,Vrsta,Čvor 1,Čvor 2,Dužina (m),Ugao savijanja 1 (°),Ugao savijanja 2 (°),Diedralni ugao (°)\n";
    for (std::size_t s = 0; s < pack.struts.size(); ++s) {
        const Strut& strut = pack.struts[s];
        append_int(out, static_cast<std::int64_t>(s + 1));
        out.push_back(',');
        out += pack.strut_kinds[strut.kind].name;
        count_field(out, strut.connectors[0] + 1);
        count_field(out, strut.connectors[1] + 1);
        field(out, strut.length);
        field(out, strut.bend[0]);
        field(out, strut.bend[1]);
        optional_field(out, strut.dihedral);
        out.push_back('\n');
    }
    return out;
}

std::string nodes_csv_text(const FabricationPack& pack) {
    std::string out =
        "Vrste čvorova\n"
        "Vrsta,Valencija,Broj,Uglovi između susednih štapova (°)\n";
    for (const ConnectorKind& kind : pack.connector_kinds) {
        out += kind.name;
        count_field(out, kind.valence);
        count_field(out, kind.count);
        for (double a : kind.angles) field(out, a);
        out.push_back('\n');
    }
    out +=
        "\nČvorovi\n"
        "Čvor,Vrsta,x,y,z,Osa x,Osa y,Osa z,Valencija,Štapovi redom oko ose\n";
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        const Connector& connector = pack.connectors[c];
        append_int(out, static_cast<std::int64_t>(c + 1));
        out.push_back(',');
        out += pack.connector_kinds[connector.kind].name;
        for (double x : {connector.position.x, connector.position.y, connector.position.z, connector.axis.x,
                         connector.axis.y, connector.axis.z}) {
            field(out, x);
        }
        count_field(out, connector.struts.size());
        for (std::size_t s : connector.struts) count_field(out, s + 1);
        out.push_back('\n');
    }
    return out;
}

}  // namespace sarvel
