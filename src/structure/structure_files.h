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
// numbers as in the cut list, length in m, N in K1, K2 and K3 in kN, for
// frames the largest |M_y| and |M_z| in kNm, utilisation, governing
// combination), reals in their shortest form.
std::string structure_csv_text(const FabricationPack& pack, const StructureSettings& settings,
                               const StructureCheck& check);

// Takes the pack, the settings and the check; gives the summary as a JSON
// object, two-space indented, ending in a line end: the inputs, every load
// set's total load and reaction sum, the largest utilisation, tension,
// compression and hub moment with their struts and combinations, the largest
// deflection under D in mm with its connector and span / deflection, the
// buckling factor with its kind and place, the hinged-hub factor and the
// strut mass. A factor that is infinite (nothing buckles) is null.
std::string structure_json_text(const FabricationPack& pack, const StructureSettings& settings,
                                const StructureCheck& check);

// Takes the settings and the check; gives the CalculiX input deck: the
// connectors as nodes 1, 2, ... (set CVOROVI), T3D2 elements for pinned hubs,
// or for frames every strut divided into 4 beam elements (B31 for rectangles,
// B32R for tubes) with the strut's section orientation (semi-rigid hubs are
// written as the rigid frame, and the first comment line says so), the
// material, the supports and one static step per combination K1, K2, K3 with
// its joint loads, each printing the displacements of the connectors. Units kN and m; numbers with 14 significant
// digits, so that every field fits CalculiX's 20 characters.
std::string structure_inp_text(const StructureSettings& settings, const StructureCheck& check);

}  // namespace sarvel
