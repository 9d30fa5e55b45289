/*
 * Writes the strut and connector lists as CSV text, each with a table of kinds, an empty line and
 * a table of single items. Items are numbered from 1 by their place in the pack, and the two texts
 * refer to each other by these numbers, so both must be made from the same pack. Fields are not
 * quoted, so names and headings must hold no comma.
 */
#include "fabrication/pack_tables.h"

#include <cmath>
#include <cstdint>

#include "common/number_format.h"

namespace sarvel {
namespace {

// The comma goes before the value, so the first column of a row has to be written without this
// helper.
void field(std::string& out, double value) {
    out.push_back(',');
    append_double(out, value);
}

// An empty field for a value that is not a number.
void optional_field(std::string& out, double value) {
    // The comma is written even when the value is missing, which keeps the later columns in place.
    out.push_back(',');
    if (!std::isnan(value)) append_double(out, value);
}

void count_field(std::string& out, std::size_t value) {
    out.push_back(',');
    append_int(out, static_cast<std::int64_t>(value));
}

}  // namespace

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
        // These are connector numbers, matching the rows of the connector table, not merged vertex
        // numbers; the two differ once an earlier vertex has no strut.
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
        // Rows differ in length with the valence: a kind with five struts has eight fields, three
        // fixed and five angles.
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
        // The struts start where the kind's angle sequence starts, so the first angle in the
        // kind's row belongs between the first two struts listed here, within the grouping
        // tolerance.
        for (std::size_t s : connector.struts) count_field(out, s + 1);
        out.push_back('\n');
    }
    return out;
}

}  // namespace sarvel
