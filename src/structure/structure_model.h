#pragma once
// The structure of a dome: the fabrication pack's connectors as joints, its
// struts as members and the supports. Units: metres, kilonewtons (moduli in
// kN/m²).

#include "fabrication/pack.h"
#include "structure/frame_solver.h"
#include "structure/structure_loads.h"
#include "structure/structure_options.h"

namespace sarvel {

// Takes the pack and the settings; gives the frame: a node per connector at
// its position, a member per strut from its first to its second connector
// with up the mean of the two connectors' axes, every support connector
// (support_connectors) held (three translations, or all six for fixed
// supports), E and G in kN/m² (the material's mean values), the section in m.
FrameModel structure_frame(const FabricationPack& pack, const StructureSettings& settings);

// Takes the frame and the material; gives the frame for stability: timber's
// E and G divided by its γ_M, metals' unchanged.
FrameModel stability_frame(const FrameModel& frame, const Material& material);

}  // namespace sarvel
