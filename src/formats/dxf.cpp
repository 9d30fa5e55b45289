#include "formats/dxf.h"

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>
#include <tuple>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "common/number_format.h"

namespace sarvel {
namespace {

// ---------------------------------------------------------------------------
// Checks applied when values enter a drawing.

// True when text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Number of code points of well-formed UTF-8 text.
std::size_t utf8_length(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// A DXF value is one line of text: no line ends and no other control characters.
void check_one_line_text(std::string_view text, const std::string& what) {
    if (!is_valid_utf8(text)) throw DxfError("DXF: " + what + " nije ispravan UTF-8 tekst");
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            throw DxfError("DXF: " + what + " sadrži kontrolni znak (kod " + std::to_string(c) + ")");
        }
    }
}

void check_layer_name(std::string_view name) {
    if (name.empty()) throw DxfError("DXF: ime sloja ne sme biti prazno");
    check_one_line_text(name, "ime sloja");
    const auto fail = [&](const std::string& why) {
        throw DxfError("DXF: ime sloja '" + std::string(name) + "' " + why);
    };
    for (const char c : name) {
        if (std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos) {
            fail(std::string("sadrži nedozvoljen znak '") + c + "'");
        }
    }
    if (utf8_length(name) > 255) fail("je duže od 255 znakova");
}

void check_point(const Point3& p, const char* what, int corner = 0) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        throw DxfError("DXF: " + (corner > 0 ? "teme " + std::to_string(corner) + " " : std::string()) + what + " ima koordinatu koja nije konačan broj: (" + format_double(p.x) + ", " +
                       format_double(p.y) + ", " + format_double(p.z) + ")");
    }
}

// Layer names compare without regard to ASCII case: the upper-cased name is
// the key under which a layer is known.
std::string layer_key(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

void check_true_color(std::uint32_t true_color) {
    if (true_color > 0xFFFFFFu) {
        throw DxfError("DXF: prava boja " + std::to_string(true_color) + " ne staje u 24 bita (najviše 16777215)");
    }
}

void check_line(const Point3& start, const Point3& end) {
    check_point(start, "početak linije");
    check_point(end, "kraj linije");
}

void check_face_corners(const std::array<Point3, 4>& corners) {
    for (std::size_t k = 0; k < 4; ++k) check_point(corners[k], "3DFACE-a", static_cast<int>(k + 1));
}

void check_text(std::string_view text, double height, const Point3& insert) {
    check_one_line_text(text, "tekst");
    if (!std::isfinite(height) || !(height > 0.0)) {
        throw DxfError("DXF: visina teksta mora biti konačan pozitivan broj, a data je " + format_double(height));
    }
    check_point(insert, "tačka umetanja teksta");
}

// Checks everything an entity holds, so that the written file is sound.
void check_entity(const DxfEntity& e) {
    check_layer_name(e.layer);
    switch (e.kind) {
        case DxfEntityKind::line:
            check_line(e.points[0], e.points[1]);
            break;
        case DxfEntityKind::face3d:
            check_face_corners(e.points);
            break;
        case DxfEntityKind::text:
            check_text(e.text, e.height, e.points[0]);
            break;
        case DxfEntityKind::closed_polyline:
            if (e.outline.size() < 2) {
                throw DxfError("DXF: zatvorena polilinija mora imati bar dva temena, a ima " +
                               std::to_string(e.outline.size()));
            }
            for (std::size_t k = 0; k < e.outline.size(); ++k) {
                check_point({e.outline[k].x, e.outline[k].y, 0.0}, "polilinije", static_cast<int>(k + 1));
            }
            break;
        default:
            throw DxfError("DXF: nepoznata vrsta entiteta " + std::to_string(static_cast<int>(e.kind)));
    }
    if (e.true_color) check_true_color(*e.true_color);
}

// ---------------------------------------------------------------------------
// Group code / value pairs.

// A group code right-aligned in three columns (as AutoCAD writes it) and its
// line end; the value follows on the next line.
void code_line(std::string& out, int code) {
    if (code < 10) {
        out += "  ";
    } else if (code < 100) {
        out += ' ';
    }
    append_int(out, code);
    out += '\n';
}

void tag(std::string& out, int code, std::string_view value) {
    code_line(out, code);
    out += value;
    out += '\n';
}

void tag_int(std::string& out, int code, std::int64_t value) {
    code_line(out, code);
    append_int(out, value);
    out += '\n';
}

// Reals keep every bit: the shortest digits that read back to the same double.
void tag_real(std::string& out, int code, double value) {
    code_line(out, code);
    append_double(out, value);
    out += '\n';
}

// Handles are upper-case hexadecimal without leading zeros.
void tag_handle(std::string& out, int code, std::uint64_t handle) {
    static constexpr char digits[] = "0123456789ABCDEF";
    char buf[16];
    int n = 0;
    do {
        buf[n++] = digits[handle & 0xF];
        handle >>= 4;
    } while (handle != 0);
    code_line(out, code);
    while (n > 0) out += buf[--n];
    out += '\n';
}

// A point as the codes code, code + 10, code + 20.
void tag_point(std::string& out, int code, const Point3& p) {
    tag_real(out, code, p.x);
    tag_real(out, code + 10, p.y);
    tag_real(out, code + 20, p.z);
}

void tag_point2(std::string& out, int code, double x, double y) {
    tag_real(out, code, x);
    tag_real(out, code + 10, y);
}

// ---------------------------------------------------------------------------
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

Handles plan_handles(std::size_t extra_layers, std::size_t entities) {
    std::uint64_t next = 1;
    Handles h{};
    for (std::uint64_t* field :
         {&h.vport_table, &h.vport_active, &h.ltype_table, &h.ltype_byblock, &h.ltype_bylayer, &h.ltype_continuous,
          &h.layer_table, &h.layer_zero, &h.style_table, &h.style_standard, &h.view_table, &h.ucs_table,
          &h.appid_table, &h.appid_acad, &h.dimstyle_table, &h.dimstyle_standard, &h.block_record_table,
          &h.model_record, &h.paper_record, &h.model_block, &h.model_endblk, &h.paper_block, &h.paper_endblk,
          &h.root_dictionary, &h.group_dictionary, &h.layout_dictionary, &h.model_layout, &h.paper_layout}) {
        *field = next++;
    }
    h.first_layer = next;
    next += extra_layers;
    h.first_entity = next;
    next += entities;
    h.seed = next;
    return h;
}

// ---------------------------------------------------------------------------
// Drawing extents, used for the header, the initial view and the model layout.

using Extents = DxfExtents;

std::size_t point_count(DxfEntityKind kind) {
    switch (kind) {
        case DxfEntityKind::line: return 2;
        case DxfEntityKind::face3d: return 4;
        case DxfEntityKind::text: return 1;
        case DxfEntityKind::closed_polyline: return 0;  // its vertices are in outline
    }
    return 0;
}

Extents drawing_extents(const DxfDrawing& drawing) {
    Extents e;
    for (const DxfEntity& entity : drawing.modelspace.entities) {
        for (std::size_t k = 0; k < point_count(entity.kind); ++k) widen_extents(e, entity.points[k]);
        for (const Point3& p : entity.outline) widen_extents(e, {p.x, p.y, 0.0});
    }
    return e;
}

// ---------------------------------------------------------------------------
// Sections.

void begin_section(std::string& out, std::string_view name) {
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
    if (insunits != 0) {
        tag(out, 9, "$INSUNITS");
        tag_int(out, 70, insunits);
    }
    tag(out, 9, "$HANDSEED");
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
        cx = 0.5 * ext.min.x + 0.5 * ext.max.x;
        cy = 0.5 * ext.min.y + 0.5 * ext.max.y;
        height = 1.1 * std::fmax(ext.max.y - ext.min.y, (ext.max.x - ext.min.x) / aspect);
        if (!(height > 0.0) || !std::isfinite(height)) height = 1.0;
        if (!std::isfinite(cx) || !std::isfinite(cy)) cx = cy = 0.0;
    }
    begin_table(out, "VPORT", h.vport_table, 1);
    begin_record(out, "VPORT", h.vport_active, h.vport_table, "AcDbViewportTableRecord");
    tag(out, 2, "*ACTIVE");
    tag_int(out, 70, 0);
    tag_point2(out, 10, 0.0, 0.0);
    tag_point2(out, 11, 1.0, 1.0);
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
    for (const auto& [handle, name] : types) {
        begin_record(out, "LTYPE", handle, h.ltype_table, "AcDbLinetypeTableRecord");
        tag(out, 2, name);
        tag_int(out, 70, 0);
        tag(out, 3, handle == h.ltype_continuous ? "Solid line" : "");
        tag_int(out, 72, 65);
        tag_int(out, 73, 0);
        tag_real(out, 40, 0.0);
    }
    end_table(out);
}

void write_layer_record(std::string& out, std::uint64_t handle, std::uint64_t table, std::string_view name) {
    begin_record(out, "LAYER", handle, table, "AcDbLayerTableRecord");
    tag(out, 2, name);
    tag_int(out, 70, 0);
    tag_int(out, 62, 7);
    tag(out, 6, "Continuous");
    tag_int(out, 370, -3);
}

void write_layer_table(std::string& out, const Handles& h, const std::vector<std::string>& layers) {
    begin_table(out, "LAYER", h.layer_table, static_cast<std::int64_t>(layers.size() + 1));
    write_layer_record(out, h.layer_zero, h.layer_table, "0");
    for (std::size_t i = 0; i < layers.size(); ++i) {
        write_layer_record(out, h.first_layer + i, h.layer_table, layers[i]);
    }
    end_table(out);
}

void write_style_table(std::string& out, const Handles& h) {
    begin_table(out, "STYLE", h.style_table, 1);
    begin_record(out, "STYLE", h.style_standard, h.style_table, "AcDbTextStyleTableRecord");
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
    tag(out, 100, "AcDbDimStyleTable");
    tag_int(out, 71, 1);
    tag_handle(out, 340, h.dimstyle_standard);
    begin_record(out, "DIMSTYLE", h.dimstyle_standard, h.dimstyle_table, "AcDbDimStyleTableRecord", 105);
    tag(out, 2, "Standard");
    tag_int(out, 70, 0);
    tag_handle(out, 340, h.style_standard);  // text style of the dimension text
    end_table(out);
}

void write_block_record_table(std::string& out, const Handles& h) {
    begin_table(out, "BLOCK_RECORD", h.block_record_table, 2);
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

void write_blocks(std::string& out, const Handles& h) {
    begin_section(out, "BLOCKS");
    const std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, const char*, bool> blocks[] = {
        {h.model_block, h.model_endblk, h.model_record, "*Model_Space", false},
        {h.paper_block, h.paper_endblk, h.paper_record, "*Paper_Space", true}};
    for (const auto& [begin, end, record, name, paper] : blocks) {
        tag(out, 0, "BLOCK");
        tag_handle(out, 5, begin);
        tag_handle(out, 330, record);
        tag(out, 100, "AcDbEntity");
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

// The common start of an entity: type, handle, owner, layer and colour, then
// the subclass marker of its kind.
void begin_entity(std::string& out, DxfEntityKind kind, std::uint64_t handle, std::uint64_t owner,
                  std::string_view layer, const std::optional<std::uint32_t>& true_color) {
    static constexpr const char* names[] = {"LINE", "3DFACE", "TEXT", "LWPOLYLINE"};
    static constexpr const char* subclasses[] = {"AcDbLine", "AcDbFace", "AcDbText", "AcDbPolyline"};
    const auto k = static_cast<std::size_t>(kind);
    tag(out, 0, names[k]);
    tag_handle(out, 5, handle);
    tag_handle(out, 330, owner);
    tag(out, 100, "AcDbEntity");
    tag(out, 8, layer);
    if (true_color) tag_int(out, 420, *true_color);
    tag(out, 100, subclasses[k]);
}

void line_body(std::string& out, const Point3& start, const Point3& end) {
    tag_point(out, 10, start);
    tag_point(out, 11, end);
}

void face_body(std::string& out, const std::array<Point3, 4>& corners) {
    for (int k = 0; k < 4; ++k) tag_point(out, 10 + k, corners[static_cast<std::size_t>(k)]);
}

void text_body(std::string& out, std::string_view text, double height, const Point3& insert) {
    tag_point(out, 10, insert);
    tag_real(out, 40, height);
    tag(out, 1, text);
    tag(out, 7, "Standard");
    // The second marker opens the alignment part, left at its defaults.
    tag(out, 100, "AcDbText");
}

void write_entities(std::string& out, const Handles& h, const DxfDrawing& drawing) {
    std::uint64_t handle = h.first_entity;
    for (const DxfEntity& e : drawing.modelspace.entities) {
        begin_entity(out, e.kind, handle++, h.model_record, e.layer, e.true_color);
        switch (e.kind) {
            case DxfEntityKind::line:
                line_body(out, e.points[0], e.points[1]);
                break;
            case DxfEntityKind::face3d:
                face_body(out, e.points);
                break;
            case DxfEntityKind::text:
                text_body(out, e.text, e.height, e.points[0]);
                break;
            case DxfEntityKind::closed_polyline:
                tag_int(out, 90, static_cast<std::int64_t>(e.outline.size()));
                tag_int(out, 70, 1);  // closed
                tag_real(out, 43, 0.0);
                for (const Point3& p : e.outline) tag_point2(out, 10, p.x, p.y);
                break;
        }
    }
}

// Everything before the entities, up to the opening of their section.
std::string drawing_opening(const Handles& h, const Extents& ext, const std::vector<std::string>& layers,
                            int insunits) {
    std::string out;
    out.reserve(16384);
    write_header(out, h, ext, insunits);
    write_classes(out);
    write_tables(out, h, ext, layers);
    write_blocks(out, h);
    begin_section(out, "ENTITIES");
    return out;
}

void write_objects(std::string& out, const Handles& h, const Extents& ext);

// Everything after the entities, from the end of their section.
std::string drawing_closing(const Handles& h, const Extents& ext) {
    std::string out;
    end_section(out);
    write_objects(out, h, ext);
    tag(out, 0, "EOF");
    return out;
}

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
    tag_int(out, 71, model ? 0 : 1);
    tag_point2(out, 10, 0.0, 0.0);
    tag_point2(out, 11, 420.0, 297.0);
    tag_point(out, 12, {});
    const Extents none;
    tag_point(out, 14, model ? ext.min : none.min);
    tag_point(out, 15, model ? ext.max : none.max);
    tag_real(out, 146, 0.0);
    tag_point(out, 13, {});
    tag_point(out, 16, {1.0, 0.0, 0.0});
    tag_point(out, 17, {0.0, 1.0, 0.0});
    tag_int(out, 76, 1);
    tag_handle(out, 330, record);
}

void write_objects(std::string& out, const Handles& h, const Extents& ext) {
    begin_section(out, "OBJECTS");
    tag(out, 0, "DICTIONARY");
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
    tag_int(out, 281, 1);

    begin_object(out, "DICTIONARY", h.layout_dictionary, h.root_dictionary);
    tag(out, 100, "AcDbDictionary");
    tag_int(out, 281, 1);
    tag(out, 3, "Layout1");
    tag_handle(out, 350, h.paper_layout);
    tag(out, 3, "Model");
    tag_handle(out, 350, h.model_layout);

    write_layout(out, h, h.model_layout, h.model_record, "Model", true, ext);
    write_layout(out, h, h.paper_layout, h.paper_record, "Layout1", false, ext);
    end_section(out);
}

// The added layers, followed by any layer that an entity names but that was
// never added, in order of first use; "0" is always written first separately.
std::vector<std::string> table_layers(const DxfDrawing& drawing) {
    std::vector<std::string> layers;
    std::unordered_set<std::string> known{"0"};
    for (const std::string& l : drawing.layers) {
        if (known.insert(layer_key(l)).second) layers.push_back(l);
    }
    for (const DxfEntity& e : drawing.modelspace.entities) {
        if (e.layer == "0") continue;
        if (known.insert(layer_key(e.layer)).second) layers.push_back(e.layer);
    }
    return layers;
}

}  // namespace

DxfDrawing new_drawing() { return {}; }

DxfModelSpace& modelspace(DxfDrawing& drawing) { return drawing.modelspace; }

bool has_layer(const DxfDrawing& drawing, std::string_view name) {
    const std::string key = layer_key(name);
    return key == "0" || drawing.layer_keys.count(key) != 0;
}

void add_layer(DxfDrawing& drawing, std::string name) {
    check_layer_name(name);
    std::string key = layer_key(name);
    if (key == "0" || !drawing.layer_keys.insert(std::move(key)).second) return;
    drawing.layers.push_back(std::move(name));
}

void add_line(DxfModelSpace& msp, const Point3& start, const Point3& end) {
    DxfEntity e;
    e.kind = DxfEntityKind::line;
    e.points[0] = start;
    e.points[1] = end;
    check_entity(e);
    msp.entities.push_back(std::move(e));
}

void add_3dface(DxfModelSpace& msp, std::string layer, std::uint32_t true_color,
                const std::array<Point3, 4>& corners) {
    DxfEntity e;
    e.kind = DxfEntityKind::face3d;
    e.layer = std::move(layer);
    e.true_color = true_color;
    e.points = corners;
    check_entity(e);
    msp.entities.push_back(std::move(e));
}

void add_text(DxfModelSpace& msp, std::string text, double height, std::string layer, const Point3& insert) {
    DxfEntity e;
    e.kind = DxfEntityKind::text;
    e.layer = std::move(layer);
    e.points[0] = insert;
    e.text = std::move(text);
    e.height = height;
    check_entity(e);
    msp.entities.push_back(std::move(e));
}

void add_text(DxfModelSpace& msp, std::string text, double height, std::string layer, const Point3& insert,
              std::uint32_t true_color) {
    DxfEntity e;
    e.kind = DxfEntityKind::text;
    e.layer = std::move(layer);
    e.true_color = true_color;
    e.points[0] = insert;
    e.text = std::move(text);
    e.height = height;
    check_entity(e);
    msp.entities.push_back(std::move(e));
}

void add_closed_polyline(DxfModelSpace& msp, std::string layer, std::uint32_t true_color,
                         const std::vector<Point3>& vertices) {
    DxfEntity e;
    e.kind = DxfEntityKind::closed_polyline;
    e.layer = std::move(layer);
    e.true_color = true_color;
    e.outline.reserve(vertices.size());
    for (const Point3& p : vertices) e.outline.push_back({p.x, p.y, 0.0});
    check_entity(e);
    msp.entities.push_back(std::move(e));
}

std::string encode_drawing(const DxfDrawing& drawing) {
    // Entities built by hand rather than through the add functions are held to the same checks.
    for (const DxfEntity& e : drawing.modelspace.entities) check_entity(e);
    for (const std::string& l : drawing.layers) check_layer_name(l);
    const std::vector<std::string> layers = table_layers(drawing);
    const Handles h = plan_handles(layers.size(), drawing.modelspace.entities.size());
    const Extents ext = drawing_extents(drawing);

    std::string out = drawing_opening(h, ext, layers,
                                      drawing.declare_metres ? 6 : (drawing.declare_millimetres ? 4 : 0));
    // About 20 lines of some 10 bytes for each entity.
    out.reserve(out.size() + 16384 + 200 * drawing.modelspace.entities.size());
    write_entities(out, h, drawing);
    out += drawing_closing(h, ext);
    return out;
}

void save_drawing(const DxfDrawing& drawing, const std::string& path) { write_file(path, encode_drawing(drawing)); }

void widen_extents(DxfExtents& e, const Point3& p) {
    if (e.empty) {
        e.min = e.max = p;
        e.empty = false;
        return;
    }
    e.min = {std::fmin(e.min.x, p.x), std::fmin(e.min.y, p.y), std::fmin(e.min.z, p.z)};
    e.max = {std::fmax(e.max.x, p.x), std::fmax(e.max.y, p.y), std::fmax(e.max.z, p.z)};
}

DxfStreamPlan make_stream_plan(std::vector<std::string> layers, std::size_t entity_count, const DxfExtents& extents,
                               bool declare_metres) {
    const Handles h = plan_handles(layers.size(), entity_count);
    DxfStreamPlan plan;
    plan.declare_metres = declare_metres;
    plan.layers = std::move(layers);
    plan.entity_count = entity_count;
    plan.extents = extents;
    plan.first_entity_handle = h.first_entity;
    plan.model_record_handle = h.model_record;
    return plan;
}

void check_dxf_line(const Point3& start, const Point3& end) { check_line(start, end); }

void check_dxf_3dface(std::string_view layer, std::uint32_t true_color, const std::array<Point3, 4>& corners) {
    check_layer_name(layer);
    check_face_corners(corners);
    check_true_color(true_color);
}

void check_dxf_text(std::string_view text, double height, std::string_view layer, const Point3& insert) {
    check_layer_name(layer);
    check_text(text, height, insert);
}

void append_dxf_line(std::string& out, const DxfStreamPlan& plan, std::size_t index, const Point3& start,
                     const Point3& end) {
    begin_entity(out, DxfEntityKind::line, plan.first_entity_handle + index, plan.model_record_handle, "0",
                 std::nullopt);
    line_body(out, start, end);
}

void append_dxf_3dface(std::string& out, const DxfStreamPlan& plan, std::size_t index, std::string_view layer,
                       std::uint32_t true_color, const std::array<Point3, 4>& corners) {
    begin_entity(out, DxfEntityKind::face3d, plan.first_entity_handle + index, plan.model_record_handle, layer,
                 true_color);
    face_body(out, corners);
}

void append_dxf_text(std::string& out, const DxfStreamPlan& plan, std::size_t index, std::string_view text,
                     double height, std::string_view layer, const Point3& insert) {
    begin_entity(out, DxfEntityKind::text, plan.first_entity_handle + index, plan.model_record_handle, layer,
                 std::nullopt);
    text_body(out, text, height, insert);
}

void save_streamed_drawing(const std::string& path, const DxfStreamPlan& plan, std::size_t items,
                           std::size_t block_items, const BlockFormatter& format, const StopFlag* stop,
                           OutputHold* hold) {
    const Handles h = plan_handles(plan.layers.size(), plan.entity_count);
    OutputFile file = open_output(path);
    write_output(file, drawing_opening(h, plan.extents, plan.layers, plan.declare_metres ? 6 : 0));
    write_blocks(file, items, block_items, format, stop);
    check_stop(stop);
    write_output(file, drawing_closing(h, plan.extents));
    finish_output(file, hold);
}

}  // namespace sarvel
