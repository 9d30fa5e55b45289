/*
 * Writes the fixed frame of a DXF drawing around its entities: header, classes, tables and blocks
 * before them, the objects after them. plan_handles comes first and numbers the records, layers
 * and entities, so that the parts can refer to each other by handle before or after the target is
 * written. drawing_opening ends inside the ENTITIES section, the caller appends the entities, and
 * drawing_closing ends that section. Both calls need the same handles and extents, and the layer
 * list must have the length that was planned.
 */
#include "formats/dxf_layout.h"

#include <tuple>

#include "formats/dxf_tags.h"

namespace sarvel::dxf {
namespace {

// ---------------------------------------------------------------------------
// Sections.

void begin_section(std::string& out, std::string_view name) {
    // Leaves the section open; a matching end_section has to follow. For ENTITIES that call is
    // made in drawing_closing.
    tag(out, 0, "SECTION");
    tag(out, 2, name);
}

void end_section(std::string& out) { tag(out, 0, "ENDSEC"); }

// insunits: the $INSUNITS code to declare (4 millimetres, 6 metres), or 0 for none.
void write_header(std::string& out, const Handles& h, const Extents& ext, int insunits) {
    begin_section(out, "HEADER");
    tag(out, 9, "$ACADVER");
    tag(out, 1, "AC1024");
    tag(out, 9, "$DWGCODEPAGE");
    tag(out, 3, "ANSI_1252");
    tag(out, 9, "$INSBASE");
    tag_point(out, 10, {});
    tag(out, 9, "$EXTMIN");
    // The extents of an empty drawing go out as they start, with min at 1e20 and max at -1e20;
    // write_vport_table is where emptiness is tested.
    tag_point(out, 10, ext.min);
    tag(out, 9, "$EXTMAX");
    tag_point(out, 10, ext.max);
    tag(out, 9, "$LIMMIN");
    tag_point2(out, 10, 0.0, 0.0);
    tag(out, 9, "$LIMMAX");
    tag_point2(out, 10, 420.0, 297.0);
    tag(out, 9, "$CLAYER");
    tag(out, 8, "0");
    tag(out, 9, "$CELTYPE");
    tag(out, 6, "ByLayer");
    tag(out, 9, "$TEXTSTYLE");
    tag(out, 7, "Standard");
    tag(out, 9, "$DIMSTYLE");
    tag(out, 2, "Standard");
    tag(out, 9, "$MEASUREMENT");
    tag_int(out, 70, 1);
    // With 0 the variable is left out altogether instead of being written as 0.
    if (insunits != 0) {
        tag(out, 9, "$INSUNITS");
        tag_int(out, 70, insunits);
    }
    tag(out, 9, "$HANDSEED");
    // The seed is the next free handle, above those given to records, layers and entities, so a
    // program that adds objects can number them from here.
    tag_handle(out, 5, h.seed);
    end_section(out);
}

void write_classes(std::string& out) {
    begin_section(out, "CLASSES");
    // The one object class the drawing uses beyond the built-in ones.
    tag(out, 0, "CLASS");
    tag(out, 1, "LAYOUT");
    tag(out, 2, "AcDbLayout");
    tag(out, 3, "ObjectDBX Classes");
    tag_int(out, 90, 0);
    tag_int(out, 91, 2);
    tag_int(out, 280, 0);
    tag_int(out, 281, 0);
    end_section(out);
}

// count is the number of records the caller writes before end_table. The table's owner is 0, as it
// belongs to no other object.
void begin_table(std::string& out, std::string_view name, std::uint64_t handle, std::int64_t count) {
    tag(out, 0, "TABLE");
    tag(out, 2, name);
    tag_handle(out, 5, handle);
    tag(out, 330, "0");
    tag(out, 100, "AcDbSymbolTable");
    tag_int(out, 70, count);
}

void end_table(std::string& out) { tag(out, 0, "ENDTAB"); }

// The common head of a table record; DIMSTYLE records carry their handle in 105.
void begin_record(std::string& out, std::string_view type, std::uint64_t handle, std::uint64_t table,
                  std::string_view subclass, int handle_code = 5) {
    // The owner in 330 is the handle of the table that holds the record, so it must be the one
    // given to begin_table.
    tag(out, 0, type);
    tag_handle(out, handle_code, handle);
    tag_handle(out, 330, table);
    tag(out, 100, "AcDbSymbolTableRecord");
    tag(out, 100, subclass);
}

void write_vport_table(std::string& out, const Handles& h, const Extents& ext) {
    // The active viewport looks straight down on the drawing's extents.
    double cx = 0.0, cy = 0.0, height = 10.0;
    const double aspect = 1.5;
    if (!ext.empty) {
        // Halving before adding keeps the centre finite when the sum of two very large coordinates
        // would overflow.
        cx = 0.5 * ext.min.x + 0.5 * ext.max.x;
        cy = 0.5 * ext.min.y + 0.5 * ext.max.y;
        // The view has to hold the drawing's height and also its width at the given aspect, with a
        // tenth to spare. For a box 30 wide and 10 high that is 1.1 * max(10, 30 / 1.5) = 22.
        height = 1.1 * std::fmax(ext.max.y - ext.min.y, (ext.max.x - ext.min.x) / aspect);
        // A drawing that is a single point has height 0, and a very wide one can overflow to
        // infinity; both get a height of 1 instead.
        if (!(height > 0.0) || !std::isfinite(height)) height = 1.0;
        if (!std::isfinite(cx) || !std::isfinite(cy)) cx = cy = 0.0;
    }
    begin_table(out, "VPORT", h.vport_table, 1);
    begin_record(out, "VPORT", h.vport_active, h.vport_table, "AcDbViewportTableRecord");
    tag(out, 2, "*ACTIVE");
    tag_int(out, 70, 0);
    tag_point2(out, 10, 0.0, 0.0);
    tag_point2(out, 11, 1.0, 1.0);
    // Centre, height (40) and aspect (41) are the values that frame the drawing; the other tags
    // here do not depend on it.
    tag_point2(out, 12, cx, cy);
    tag_point2(out, 13, 0.0, 0.0);
    tag_point2(out, 14, 0.5, 0.5);
    tag_point2(out, 15, 0.5, 0.5);
    tag_point(out, 16, {0.0, 0.0, 1.0});
    tag_point(out, 17, {0.0, 0.0, 0.0});
    tag_real(out, 40, height);
    tag_real(out, 41, aspect);
    tag_real(out, 42, 50.0);
    tag_real(out, 43, 0.0);
    tag_real(out, 44, 0.0);
    tag_real(out, 50, 0.0);
    tag_real(out, 51, 0.0);
    tag_int(out, 71, 0);
    tag_int(out, 72, 1000);
    tag_int(out, 73, 1);
    tag_int(out, 74, 3);
    tag_int(out, 75, 0);
    tag_int(out, 76, 0);
    tag_int(out, 77, 0);
    tag_int(out, 78, 0);
    tag_int(out, 281, 0);
    tag_int(out, 65, 1);
    tag_point(out, 110, {0.0, 0.0, 0.0});
    tag_point(out, 111, {1.0, 0.0, 0.0});
    tag_point(out, 112, {0.0, 1.0, 0.0});
    tag_int(out, 79, 0);
    tag_real(out, 146, 0.0);
    end_table(out);
}

void write_ltype_table(std::string& out, const Handles& h) {
    begin_table(out, "LTYPE", h.ltype_table, 3);
    const std::pair<std::uint64_t, const char*> types[] = {
        {h.ltype_byblock, "ByBlock"}, {h.ltype_bylayer, "ByLayer"}, {h.ltype_continuous, "Continuous"}};
    // Each entry pairs a planned handle with its name, and the table count of 3 above has to
    // follow this list.
    for (const auto& [handle, name] : types) {
        begin_record(out, "LTYPE", handle, h.ltype_table, "AcDbLinetypeTableRecord");
        tag(out, 2, name);
        tag_int(out, 70, 0);
        // Handles are unique, so comparing them picks out the continuous type; the other two get
        // an empty description.
        tag(out, 3, handle == h.ltype_continuous ? "Solid line" : "");
        tag_int(out, 72, 65);
        tag_int(out, 73, 0);
        tag_real(out, 40, 0.0);
    }
    end_table(out);
}

// Serves layer "0" and the added layers alike, so apart from handle and name their records are the
// same.
void write_layer_record(std::string& out, std::uint64_t handle, std::uint64_t table, std::string_view name) {
    begin_record(out, "LAYER", handle, table, "AcDbLayerTableRecord");
    tag(out, 2, name);
    tag_int(out, 70, 0);
    tag_int(out, 62, 7);
    tag(out, 6, "Continuous");
    tag_int(out, 370, -3);
}

void write_layer_table(std::string& out, const Handles& h, const std::vector<std::string>& layers) {
    // The one extra is layer "0", which is not in layers: two added layers give a count of 3.
    begin_table(out, "LAYER", h.layer_table, static_cast<std::int64_t>(layers.size() + 1));
    write_layer_record(out, h.layer_zero, h.layer_table, "0");
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // plan_handles set aside one handle per added layer from first_layer on. A list longer
        // than planned would run into the entities' handles.
        write_layer_record(out, h.first_layer + i, h.layer_table, layers[i]);
    }
    end_table(out);
}

void write_style_table(std::string& out, const Handles& h) {
    begin_table(out, "STYLE", h.style_table, 1);
    begin_record(out, "STYLE", h.style_standard, h.style_table, "AcDbTextStyleTableRecord");
    // The name that text_body gives in code 7 and the header in $TEXTSTYLE, so renaming the style
    // means changing all three.
    tag(out, 2, "Standard");
    tag_int(out, 70, 0);
    tag_real(out, 40, 0.0);
    tag_real(out, 41, 1.0);
    tag_real(out, 50, 0.0);
    tag_int(out, 71, 0);
    tag_real(out, 42, 2.5);
    tag(out, 3, "txt");
    tag(out, 4, "");
    end_table(out);
}

void write_empty_table(std::string& out, std::string_view name, std::uint64_t handle) {
    // VIEW and UCS have no records, but the tables are still written, each with its own handle.
    begin_table(out, name, handle, 0);
    end_table(out);
}

void write_appid_table(std::string& out, const Handles& h) {
    begin_table(out, "APPID", h.appid_table, 1);
    begin_record(out, "APPID", h.appid_acad, h.appid_table, "AcDbRegAppTableRecord");
    tag(out, 2, "ACAD");
    tag_int(out, 70, 0);
    end_table(out);
}

void write_dimstyle_table(std::string& out, const Handles& h) {
    begin_table(out, "DIMSTYLE", h.dimstyle_table, 1);
    // This table carries a second subclass marker and the handle of its one record ahead of the
    // record itself.
    tag(out, 100, "AcDbDimStyleTable");
    tag_int(out, 71, 1);
    tag_handle(out, 340, h.dimstyle_standard);
    begin_record(out, "DIMSTYLE", h.dimstyle_standard, h.dimstyle_table, "AcDbDimStyleTableRecord", 105);
    tag(out, 2, "Standard");
    tag_int(out, 70, 0);
    // Points to the record written by write_style_table, by handle and not by name.
    tag_handle(out, 340, h.style_standard);  // text style of the dimension text
    end_table(out);
}

void write_block_record_table(std::string& out, const Handles& h) {
    begin_table(out, "BLOCK_RECORD", h.block_record_table, 2);
    // Pairs each block record with its layout. The link runs both ways: the record names the
    // layout in 340, and write_layout names the record in its last 330.
    const std::tuple<std::uint64_t, std::uint64_t, const char*> records[] = {
        {h.model_record, h.model_layout, "*Model_Space"}, {h.paper_record, h.paper_layout, "*Paper_Space"}};
    for (const auto& [handle, layout, name] : records) {
        begin_record(out, "BLOCK_RECORD", handle, h.block_record_table, "AcDbBlockTableRecord");
        tag(out, 2, name);
        tag_handle(out, 340, layout);
        tag_int(out, 70, 0);
        tag_int(out, 280, 1);
        tag_int(out, 281, 0);
    }
    end_table(out);
}

void write_tables(std::string& out, const Handles& h, const Extents& ext, const std::vector<std::string>& layers) {
    begin_section(out, "TABLES");
    // The tables share no state beyond h; what ties them together are the handles, which were all
    // fixed before the first one is written.
    write_vport_table(out, h, ext);
    write_ltype_table(out, h);
    write_layer_table(out, h, layers);
    write_style_table(out, h);
    write_empty_table(out, "VIEW", h.view_table);
    write_empty_table(out, "UCS", h.ucs_table);
    write_appid_table(out, h);
    write_dimstyle_table(out, h);
    write_block_record_table(out, h);
    end_section(out);
}

// The BLOCKS section: the empty model-space and paper-space blocks.
void write_blocks_section(std::string& out, const Handles& h) {
    begin_section(out, "BLOCKS");
    // Each block has a handle for its start and one for its end, and both name the block record as
    // owner. The names must match those in write_block_record_table.
    const std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, const char*, bool> blocks[] = {
        {h.model_block, h.model_endblk, h.model_record, "*Model_Space", false},
        {h.paper_block, h.paper_endblk, h.paper_record, "*Paper_Space", true}};
    for (const auto& [begin, end, record, name, paper] : blocks) {
        tag(out, 0, "BLOCK");
        tag_handle(out, 5, begin);
        tag_handle(out, 330, record);
        tag(out, 100, "AcDbEntity");
        // The paper-space flag goes on the start and the end of the paper block; the model block
        // carries no such tag.
        if (paper) tag_int(out, 67, 1);
        tag(out, 8, "0");
        tag(out, 100, "AcDbBlockBegin");
        tag(out, 2, name);
        tag_int(out, 70, 0);
        tag_point(out, 10, {});
        tag(out, 3, name);
        tag(out, 1, "");
        tag(out, 0, "ENDBLK");
        tag_handle(out, 5, end);
        tag_handle(out, 330, record);
        tag(out, 100, "AcDbEntity");
        if (paper) tag_int(out, 67, 1);
        tag(out, 8, "0");
        tag(out, 100, "AcDbBlockEnd");
    }
    end_section(out);
}

// Names the owner twice, once in the reactors group and once as the plain owner tag. The root
// dictionary has no owner object, so write_objects writes its head by hand.
void begin_object(std::string& out, std::string_view type, std::uint64_t handle, std::uint64_t owner) {
    tag(out, 0, type);
    tag_handle(out, 5, handle);
    tag(out, 102, "{ACAD_REACTORS");
    tag_handle(out, 330, owner);
    tag(out, 102, "}");
    tag_handle(out, 330, owner);
}

void write_layout(std::string& out, const Handles& h, std::uint64_t handle, std::uint64_t record,
                  std::string_view name, bool model, const Extents& ext) {
    begin_object(out, "LAYOUT", handle, h.layout_dictionary);
    tag(out, 100, "AcDbPlotSettings");
    tag(out, 1, "");
    tag(out, 2, "none_device");
    tag(out, 4, "");
    tag(out, 6, "");
    tag_real(out, 40, 0.0);
    tag_real(out, 41, 0.0);
    tag_real(out, 42, 0.0);
    tag_real(out, 43, 0.0);
    tag_real(out, 44, 297.0);
    tag_real(out, 45, 210.0);
    tag_real(out, 46, 0.0);
    tag_real(out, 47, 0.0);
    tag_real(out, 48, 0.0);
    tag_real(out, 49, 0.0);
    tag_real(out, 140, 0.0);
    tag_real(out, 141, 0.0);
    tag_real(out, 142, 1.0);
    tag_real(out, 143, 1.0);
    // Model layout: model type, plot styles, lineweights, standard scale.
    tag_int(out, 70, model ? 1712 : 688);
    tag_int(out, 72, 1);
    tag_int(out, 73, 0);
    tag_int(out, 74, 5);
    tag(out, 7, "");
    tag_int(out, 75, 16);
    tag_real(out, 147, 1.0);
    tag_int(out, 76, 0);
    tag_int(out, 77, 2);
    tag_int(out, 78, 300);
    tag_real(out, 148, 0.0);
    tag_real(out, 149, 0.0);
    tag(out, 100, "AcDbLayout");
    tag(out, 1, name);
    tag_int(out, 70, 1);
    // The model layout comes first with 0, the paper layout second with 1.
    tag_int(out, 71, model ? 0 : 1);
    tag_point2(out, 10, 0.0, 0.0);
    tag_point2(out, 11, 420.0, 297.0);
    tag_point(out, 12, {});
    // Paper space holds no entities, so its layout gets the extents of an empty drawing and ext is
    // used for the model layout only.
    const Extents none;
    tag_point(out, 14, model ? ext.min : none.min);
    tag_point(out, 15, model ? ext.max : none.max);
    tag_real(out, 146, 0.0);
    tag_point(out, 13, {});
    tag_point(out, 16, {1.0, 0.0, 0.0});
    tag_point(out, 17, {0.0, 1.0, 0.0});
    tag_int(out, 76, 1);
    // Closes the link to the block record. It follows the AcDbLayout marker and is separate from
    // the owner that begin_object wrote.
    tag_handle(out, 330, record);
}

void write_objects(std::string& out, const Handles& h, const Extents& ext) {
    begin_section(out, "OBJECTS");
    tag(out, 0, "DICTIONARY");
    // The root dictionary leads to the other two, and the layout dictionary to both layouts; an
    // entry is a name in 3 followed by a handle in 350.
    tag_handle(out, 5, h.root_dictionary);
    tag(out, 330, "0");
    tag(out, 100, "AcDbDictionary");
    tag_int(out, 281, 1);
    tag(out, 3, "ACAD_GROUP");
    tag_handle(out, 350, h.group_dictionary);
    tag(out, 3, "ACAD_LAYOUT");
    tag_handle(out, 350, h.layout_dictionary);

    begin_object(out, "DICTIONARY", h.group_dictionary, h.root_dictionary);
    tag(out, 100, "AcDbDictionary");
    // The group dictionary ends here without entries, as the drawing defines no groups.
    tag_int(out, 281, 1);

    begin_object(out, "DICTIONARY", h.layout_dictionary, h.root_dictionary);
    tag(out, 100, "AcDbDictionary");
    tag_int(out, 281, 1);
    // The entry names must equal the names passed to write_layout below, where they are written
    // again inside each layout.
    tag(out, 3, "Layout1");
    tag_handle(out, 350, h.paper_layout);
    tag(out, 3, "Model");
    tag_handle(out, 350, h.model_layout);

    write_layout(out, h, h.model_layout, h.model_record, "Model", true, ext);
    write_layout(out, h, h.paper_layout, h.paper_record, "Layout1", false, ext);
    end_section(out);
}

}  // namespace

// Gives out consecutive handles from 1, so no two objects share one and 0 stays free to mean no
// owner. The 28 fixed objects take 1 to 28, then come the added layers, then the entities. With 2
// layers and 5 entities, first_layer is 29, first_entity 31 and seed 36.
Handles plan_handles(std::size_t extra_layers, std::size_t entities) {
    std::uint64_t next = 1;
    Handles h{};
    // A new fixed object needs its field in this list, or its handle stays 0. The order decides
    // the numbers only; writers refer to fields by name.
    for (std::uint64_t* field :
         {&h.vport_table, &h.vport_active, &h.ltype_table, &h.ltype_byblock, &h.ltype_bylayer, &h.ltype_continuous,
          &h.layer_table, &h.layer_zero, &h.style_table, &h.style_standard, &h.view_table, &h.ucs_table,
          &h.appid_table, &h.appid_acad, &h.dimstyle_table, &h.dimstyle_standard, &h.block_record_table,
          &h.model_record, &h.paper_record, &h.model_block, &h.model_endblk, &h.paper_block, &h.paper_endblk,
          &h.root_dictionary, &h.group_dictionary, &h.layout_dictionary, &h.model_layout, &h.paper_layout}) {
        *field = next++;
    }
    // With no added layers, first_layer and first_entity are equal, and first_layer is then not
    // used.
    h.first_layer = next;
    next += extra_layers;
    h.first_entity = next;
    next += entities;
    h.seed = next;
    return h;
}

// Everything before the entities, up to the opening of their section.
std::string drawing_opening(const Handles& h, const Extents& ext, const std::vector<std::string>& layers,
                            int insunits) {
    // The text starts with the header, so h.seed and ext have to be final here; entities appended
    // later cannot change them.
    std::string out;
    out.reserve(16384);
    write_header(out, h, ext, insunits);
    write_classes(out);
    write_tables(out, h, ext, layers);
    write_blocks_section(out, h);
    begin_section(out, "ENTITIES");
    return out;
}

// Everything after the entities, from the end of their section.
std::string drawing_closing(const Handles& h, const Extents& ext) {
    std::string out;
    // Ends the ENTITIES section that drawing_opening left open, so this text makes sense only
    // after that one and the entities.
    end_section(out);
    write_objects(out, h, ext);
    tag(out, 0, "EOF");
    return out;
}

}  // namespace sarvel::dxf
