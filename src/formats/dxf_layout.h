#pragma once
// The fixed frame of an R2010 (AC1024) drawing around its entities: the
// header, classes, tables, blocks and objects sections, with the handles of
// everything in them fixed before anything is written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/dxf.h"

namespace sarvel::dxf {

using Extents = DxfExtents;

// Handles of everything the drawing holds, fixed before anything is written so
// that forward references (a block record naming its layout) are known.
struct Handles {
    std::uint64_t vport_table, vport_active;
    std::uint64_t ltype_table, ltype_byblock, ltype_bylayer, ltype_continuous;
    std::uint64_t layer_table, layer_zero;
    std::uint64_t style_table, style_standard;
    std::uint64_t view_table, ucs_table;
    std::uint64_t appid_table, appid_acad;
    std::uint64_t dimstyle_table, dimstyle_standard;
    std::uint64_t block_record_table, model_record, paper_record;
    std::uint64_t model_block, model_endblk, paper_block, paper_endblk;
    std::uint64_t root_dictionary, group_dictionary, layout_dictionary, model_layout, paper_layout;
    std::uint64_t first_layer;   // one handle per layer beyond "0"
    std::uint64_t first_entity;  // one handle per model-space entity
    std::uint64_t seed;          // the first handle not used
};

// Takes the number of layers beyond "0" and of model-space entities; gives
// every handle, numbered from 1 in the drawing's fixed order.
Handles plan_handles(std::size_t extra_layers, std::size_t entities);

// Everything before the entities, up to the opening of their section: the
// layer table holds "0" and then layers (names already checked); ext gives the
// header's, the view's and the model layout's extents; insunits is the
// $INSUNITS code the header declares (4 millimetres, 6 metres), or 0 for none.
std::string drawing_opening(const Handles& h, const Extents& ext, const std::vector<std::string>& layers,
                            int insunits);

// Everything after the entities, from the end of their section.
std::string drawing_closing(const Handles& h, const Extents& ext);

}  // namespace sarvel::dxf
