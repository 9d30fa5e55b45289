/*
 * Turns a fabrication pack and the parsed settings into the frame model, and derives from it a
 * second frame with softened timber for stability. Nodes are pushed in connector order, so a
 * strut's connector indices address nodes without any mapping.
 */
#include "structure/structure_model.h"

namespace sarvel {

FrameModel structure_frame(const FabricationPack& pack, const StructureSettings& s) {
    FrameModel m;
    const std::vector<bool> support = support_connectors(pack);
    for (std::size_t c = 0; c < pack.connectors.size(); ++c) {
        m.nodes.push_back(pack.connectors[c].position);
        m.held.push_back(support[c] ? (s.fixed_supports ? HOLD_ALL : HOLD_TRANSLATIONS) : 0u);
    }
    for (const Strut& strut : pack.struts) {
        const Point3 up = 0.5 * (pack.connectors[strut.connectors[0]].axis + pack.connectors[strut.connectors[1]].axis);
        m.members.push_back({strut.connectors, up});
    }
    m.hubs = s.hubs;
    m.spring = s.spring;
    // One MPa is 1000 kN/m²: c24's 11000 becomes 1.1e7.
    m.e = s.material.e * 1000.0;
    m.g = s.material.g * 1000.0;
    m.area = s.section.area;
    m.iy = s.section.iy;
    m.iz = s.section.iz;
    m.j = s.section.j;
    return m;
}

FrameModel stability_frame(const FrameModel& frame, const Material& material) {
    FrameModel m = frame;
    if (material.timber) {
        m.e /= material.gamma_m;
        m.g /= material.gamma_m;
    }
    return m;
}

}  // namespace sarvel
