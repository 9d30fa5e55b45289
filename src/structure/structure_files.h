#pragma once
// The three files of the structural check: the strut table (CSV), the
// summary (JSON) and the same model as a CalculiX input deck.

#include <string>

#include "fabrication/pack.h"
#include "structure/structure_check.h"
#include "structure/structure_options.h"

namespace sarvel {

// Takes the pack, the settings and the check; gives the strut table: a row of
// column names, then one row per strut (number, kind, the two connector
// numbers as in the cut list, length in m, the smallest and largest N over
// the ultimate combinations in kN, for frames the largest amplified |M_y| and
// |M_z| in kNm, χ, utilisation, governing combination), reals in their
// shortest form.
std::string structure_csv_text(const FabricationPack& pack, const StructureSettings& settings,
                               const StructureCheck& check);

// Takes the pack, the settings and the check; gives the summary as a JSON
// object, two-space indented, ending in a line end: the note that it is no
// engineer's design, the verdict, the inputs, every case's total load and
// reaction sum ("slucajevi"), every combination's state, factors, totals and
// (ultimate) λ, hinged λ, moment amplifier and largest utilisation or
// (characteristic) deflection ("kombinacije"), the largest utilisation,
// tension, compression and hub moment with their struts and combinations,
// the largest deflection with its limit, the smallest λ with its kind, place
// and combination, the hinged-hub factor, the reactions per support
// ("reakcije"), the largest uplift and the strut mass. A factor that is
// infinite (nothing buckles) is null.
std::string structure_json_text(const FabricationPack& pack, const StructureSettings& settings,
                                const StructureCheck& check);

// Takes the settings and the check; gives the CalculiX input deck: the
// connectors as nodes 1, 2, ... (set CVOROVI), T3D2 elements for pinned hubs,
// or for frames every strut divided into 8 quadratic beam elements (B32R)
// with the strut's section orientation (semi-rigid hubs are written as the
// rigid frame, and the first comment line says so; timber gets each strut's
// axes as its material axes so that its torsion has G = E/16), the material
// (mean E), the supports, one static step per load case with its joint loads
// printing the displacements of the connectors and the forces of the supports
// (set OSLONCI), then one buckling step per
// ultimate combination with its loads. Units kN and m; numbers with 14
// significant digits, so that every field fits CalculiX's 20 characters.
std::string structure_inp_text(const StructureSettings& settings, const StructureCheck& check);

}  // namespace sarvel
