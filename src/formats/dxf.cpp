/*
 * Turns a drawing into DXF text, either from entities held in memory or block by block from data
 * the caller keeps. The add functions check an entity and then store it; encode_drawing checks the
 * stored values again, completes the layer list, plans the handles and joins an opening, the
 * entities and a closing. The streamed functions use the same begin_entity and body writers, so an
 * entity gets the same tags on both paths. Handles are planned from the layer and entity counts
 * before any text is made, because the header comes first and already holds the handle seed.
 */
#include "formats/dxf.h"

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "formats/dxf_checks.h"
#include "formats/dxf_layout.h"
#include "formats/dxf_tags.h"

namespace sarvel {
namespace {

using namespace dxf;

// ---------------------------------------------------------------------------
// Drawing extents, used for the header, the initial view and the model layout.

std::size_t point_count(DxfEntityKind kind) {
    // Gives how many slots of the fixed four-point array a kind fills, so that unused slots do not
    // widen the extents.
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
        // Takes z as 0 whatever the outline holds, because a polyline is written with x and y
        // only.
        for (const Point3& p : entity.outline) widen_extents(e, {p.x, p.y, 0.0});
    }
    return e;
}

// The common start of an entity: type, handle, owner, layer and colour, then
// the subclass marker of its kind.
void begin_entity(std::string& out, DxfEntityKind kind, std::uint64_t handle, std::uint64_t owner,
                  std::string_view layer, const std::optional<std::uint32_t>& true_color) {
    // Both arrays are indexed by the numeric value of the kind, so their order must follow
    // DxfEntityKind and a new kind needs an entry in each. A value outside the enum would read
    // past their end; encode_drawing has check_entity reject it first.
    static constexpr const char* names[] = {"LINE", "3DFACE", "TEXT", "LWPOLYLINE"};
    static constexpr const char* subclasses[] = {"AcDbLine", "AcDbFace", "AcDbText", "AcDbPolyline"};
    const auto k = static_cast<std::size_t>(kind);
    tag(out, 0, names[k]);
    tag_handle(out, 5, handle);
    tag_handle(out, 330, owner);
    tag(out, 100, "AcDbEntity");
    tag(out, 8, layer);
    // An entity without a colour of its own gets no 420 tag, so it takes the colour of its layer.
    if (true_color) tag_int(out, 420, *true_color);
    tag(out, 100, subclasses[k]);
}

void line_body(std::string& out, const Point3& start, const Point3& end) {
    tag_point(out, 10, start);
    tag_point(out, 11, end);
}

void face_body(std::string& out, const std::array<Point3, 4>& corners) {
    // The corners take group codes 10, 11, 12 and 13 in the order given.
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
        // Handles run on from first_entity in drawing order: with no added layers that is 29, so
        // the third entity gets 31. The append functions reach the same number from the entity's
        // index.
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
                // The count stands before the vertices and has to equal the number of points
                // written below.
                tag_int(out, 90, static_cast<std::int64_t>(e.outline.size()));
                tag_int(out, 70, 1);  // closed
                tag_real(out, 43, 0.0);
                for (const Point3& p : e.outline) tag_point2(out, 10, p.x, p.y);
                break;
        }
    }
}

// The added layers, followed by any layer that an entity names but that was
// never added, in order of first use; "0" is always written first separately.
std::vector<std::string> table_layers(const DxfDrawing& drawing) {
    std::vector<std::string> layers;
    std::unordered_set<std::string> known{"0"};
    for (const std::string& l : drawing.layers) {
        // Keys ignore ASCII case, so an entity on "WALL" adds no second record when "Wall" is
        // known; the spelling met first is the one written.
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
    // add_layer never puts "0" in layer_keys, so it is answered here. A name pushed straight into
    // layers, without its key, is not found.
    return key == "0" || drawing.layer_keys.count(key) != 0;
}

void add_layer(DxfDrawing& drawing, std::string name) {
    // Checking first means that a throw leaves both layers and layer_keys as they were.
    check_layer_name(name);
    std::string key = layer_key(name);
    // The insert tests and records the key in one step: after "Panels", adding "PANELS" fails to
    // insert and returns.
    if (key == "0" || !drawing.layer_keys.insert(std::move(key)).second) return;
    drawing.layers.push_back(std::move(name));
}

void add_line(DxfModelSpace& msp, const Point3& start, const Point3& end) {
    DxfEntity e;
    e.kind = DxfEntityKind::line;
    e.points[0] = start;
    e.points[1] = end;
    // The entity is checked while it is still local, so a throw leaves the model space untouched.
    // The other add functions keep this order.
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
    // The layer list has to be complete before handles are planned: a layer known only from an
    // entity takes a handle too, which moves the first entity's handle up by one.
    const std::vector<std::string> layers = table_layers(drawing);
    const Handles h = plan_handles(layers.size(), drawing.modelspace.entities.size());
    const Extents ext = drawing_extents(drawing);

    // Metres win when both flags are set; with neither, the 0 leaves the unit out of the header.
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
    // The first point becomes both corners instead of being compared with the starting values: a
    // lone point at 2e20 would otherwise leave min at 1e20.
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
    // The layer count is read here, before layers is moved into the plan below.
    const Handles h = plan_handles(layers.size(), entity_count);
    DxfStreamPlan plan;
    plan.declare_metres = declare_metres;
    plan.layers = std::move(layers);
    plan.entity_count = entity_count;
    plan.extents = extents;
    // Only the two handles that the append functions need are kept; save_streamed_drawing plans
    // the full set again.
    plan.first_entity_handle = h.first_entity;
    plan.model_record_handle = h.model_record;
    return plan;
}

void check_dxf_line(const Point3& start, const Point3& end) { check_line(start, end); }

void check_dxf_3dface(std::string_view layer, std::uint32_t true_color, const std::array<Point3, 4>& corners) {
    check_layer_name(layer);
    // Layer, corners, colour is the order check_entity follows, so a face with several bad values
    // gives the same error on both paths.
    check_face_corners(corners);
    check_true_color(true_color);
}

void check_dxf_text(std::string_view text, double height, std::string_view layer, const Point3& insert) {
    check_layer_name(layer);
    check_text(text, height, insert);
}

void append_dxf_line(std::string& out, const DxfStreamPlan& plan, std::size_t index, const Point3& start,
                     const Point3& end) {
    // index has to be different for each entity and below plan.entity_count, or handles repeat or
    // reach the seed. Nothing is checked here, so check_dxf_line belongs before this call.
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
    // The same two counts give the same handles as in make_stream_plan, so the plan's layers and
    // entity_count must not change in between.
    const Handles h = plan_handles(plan.layers.size(), plan.entity_count);
    OutputFile file = open_output(path);
    write_output(file, drawing_opening(h, plan.extents, plan.layers, plan.declare_metres ? 6 : 0));
    // items may be smaller than plan.entity_count, since one item can give several entities; the
    // seed still rests on entity_count, which must match what format appends in total.
    format_and_write_blocks(file, items, block_items, format, stop);
    // Catches a stop raised while the last block was being handled, before the closing is written
    // and the file finished.
    check_stop(stop);
    write_output(file, drawing_closing(h, plan.extents));
    finish_output(file, hold);
}

}  // namespace sarvel
