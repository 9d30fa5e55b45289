#pragma once
// The two cut-list tables of a fabrication pack: the struts and the
// connectors, each with its kinds first, as CSV text.

#include <string>

#include "fabrication/pack.h"

namespace sarvel {

// Takes the pack; gives the strut table: the title "Vrste štapova", a row of
// column names and one row per kind, an empty line, then the title
// "Štapovi", a row of column names and one row per strut (number, kind, the
// two connector numbers, length, the two bend angles, dihedral angle, empty on
// the rim). Numbers are 1-based and reals in their shortest form.
std::string struts_csv_text(const FabricationPack& pack);

// Takes the pack; gives the connector table: the title "Vrste čvorova", column
// names and one row per kind (kind, valence, count, its angles), an empty
// line, then "Čvorovi", column names and one row per connector (number, kind,
// position, axis, valence, its strut numbers in order around the axis).
std::string nodes_csv_text(const FabricationPack& pack);

}  // namespace sarvel
