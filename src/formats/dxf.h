#pragma once
// A small ASCII DXF writer for drawing release R2010 (AC1024). A drawing is a
// plain value: layers and model-space entities in the order they were added.
// Saving writes a complete drawing (header, classes, tables, blocks, entities,
// objects) with unique handles, so CAD programs open it without repairs.
//
// Values are checked when they are added, so a drawing that holds them can
// always be written: coordinates, heights must be finite, a true colour fits in
// 24 bits, texts and layer names are valid UTF-8 without control characters,
// and layer names avoid the characters DXF reserves (< > / \ " : ; ? * | = `).
// A rejected value throws DxfError and leaves the drawing unchanged.
// Layer names compare without regard to ASCII case, as CAD programs do.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/block_stream.h"
#include "common/output_hold.h"
#include "common/point3.h"
#include "common/stop.h"

namespace sarvel {

struct DxfError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class DxfEntityKind { line, face3d, text, closed_polyline };

// One model-space entity. points[0..1] for a LINE, points[0..3] for a 3DFACE,
// points[0] (insertion point) for a TEXT; outline for a closed LWPOLYLINE.
struct DxfEntity {
    DxfEntityKind kind = DxfEntityKind::line;
    std::string layer = "0";
    std::optional<std::uint32_t> true_color;  // red * 65536 + green * 256 + blue
    std::array<Point3, 4> points{};
    std::string text;     // TEXT only
    double height = 0.0;  // TEXT only
    std::vector<Point3> outline;  // closed LWPOLYLINE only: its vertices in the plane z = 0
};

struct DxfModelSpace {
    std::vector<DxfEntity> entities;
};

struct DxfDrawing {
    // When set, the header declares the drawing's units as metres ($INSUNITS 6)
    // beside the metric measurement ($MEASUREMENT 1) that every drawing has.
    bool declare_metres = false;
    // When set (and declare_metres is not), the header declares millimetres
    // ($INSUNITS 4), the unit cutting and CAM programs work in.
    bool declare_millimetres = false;
    std::vector<std::string> layers;  // layers added beyond the standard layer "0"
    // The names of layers, upper-cased, for has_layer; kept by add_layer.
    std::unordered_set<std::string> layer_keys;
    DxfModelSpace modelspace;
};

// A new, empty R2010 drawing.
DxfDrawing new_drawing();

// The drawing's model space, to which entities are added.
DxfModelSpace& modelspace(DxfDrawing& drawing);

// True when the layer table holds a layer of that name ("0" always exists).
bool has_layer(const DxfDrawing& drawing, std::string_view name);

// Adds a layer given only by its name (colour 7, line type Continuous). A name
// the table already holds is not added twice. Throws DxfError for a name that
// is empty or not a valid layer name.
void add_layer(DxfDrawing& drawing, std::string name);

// Adds a LINE on layer 0 with no colour of its own. Throws DxfError for a
// coordinate that is not finite.
void add_line(DxfModelSpace& msp, const Point3& start, const Point3& end);

// Adds a 3DFACE on layer with a 24-bit true colour and four corners. Throws
// DxfError for an invalid layer name, a colour above 0xFFFFFF or a corner
// coordinate that is not finite.
void add_3dface(DxfModelSpace& msp, std::string layer, std::uint32_t true_color,
                const std::array<Point3, 4>& corners);

// Adds a TEXT (one line, style Standard, no colour of its own) with its height,
// layer and insertion point. Throws DxfError for a text that is not valid UTF-8
// or holds a control character, a height that is not finite and positive, an
// invalid layer name or an insertion point that is not finite.
void add_text(DxfModelSpace& msp, std::string text, double height, std::string layer, const Point3& insert);

// The same TEXT with a 24-bit true colour of its own. Throws DxfError as
// add_text does, and for a colour above 0xFFFFFF.
void add_text(DxfModelSpace& msp, std::string text, double height, std::string layer, const Point3& insert,
              std::uint32_t true_color);

// Adds a closed LWPOLYLINE in the plane z = 0 on layer with a 24-bit true
// colour, through the x and y of vertices (their z is not used). Throws
// DxfError for an invalid layer name, a colour above 0xFFFFFF, fewer than two
// vertices or a coordinate that is not finite.
void add_closed_polyline(DxfModelSpace& msp, std::string layer, std::uint32_t true_color,
                         const std::vector<Point3>& vertices);

// The drawing as DXF text (UTF-8, "\n" line ends). A layer that entities use
// but that was never added is written to the layer table as well.
std::string encode_drawing(const DxfDrawing& drawing);

// Saves the drawing at path, creating or replacing the file. The whole text is
// built first and written in one piece; throws FileError when it cannot be.
void save_drawing(const DxfDrawing& drawing, const std::string& path);

// ---------------------------------------------------------------------------
// Streamed drawings: for large drawings the caller keeps its own compact data
// (points and indices) and formats the entities block by block straight into
// the file, with the same bytes as a drawing of the same entities would have.
// The caller checks every entity first (check_dxf_*), so that nothing is
// written when one of them cannot be.

// The box around every point of the entities, widened in entity order.
struct DxfExtents {
    bool empty = true;
    Point3 min{1e20, 1e20, 1e20};
    Point3 max{-1e20, -1e20, -1e20};
};

// Widens extents by p (as a drawing does for each point of each entity).
void widen_extents(DxfExtents& extents, const Point3& p);

// What a streamed drawing needs before its first entity: the layer table
// beyond "0" (in table order, names already checked), the number of entities
// and their extents; make_stream_plan adds the handles.
struct DxfStreamPlan {
    bool declare_metres = false;
    std::vector<std::string> layers;
    std::size_t entity_count = 0;
    DxfExtents extents;
    std::uint64_t first_entity_handle = 0;
    std::uint64_t model_record_handle = 0;
};

// Takes the layer table, the entity count and the extents; gives the plan.
DxfStreamPlan make_stream_plan(std::vector<std::string> layers, std::size_t entity_count, const DxfExtents& extents,
                               bool declare_metres = false);

// The same checks add_line, add_3dface and add_text make; each throws the same DxfError.
void check_dxf_line(const Point3& start, const Point3& end);
void check_dxf_3dface(std::string_view layer, std::uint32_t true_color, const std::array<Point3, 4>& corners);
void check_dxf_text(std::string_view text, double height, std::string_view layer, const Point3& insert);

// Appends model-space entity number index (0-based, in drawing order) to out.
void append_dxf_line(std::string& out, const DxfStreamPlan& plan, std::size_t index, const Point3& start,
                     const Point3& end);
void append_dxf_3dface(std::string& out, const DxfStreamPlan& plan, std::size_t index, std::string_view layer,
                       std::uint32_t true_color, const std::array<Point3, 4>& corners);
void append_dxf_text(std::string& out, const DxfStreamPlan& plan, std::size_t index, std::string_view text,
                     double height, std::string_view layer, const Point3& insert);

// Saves a streamed drawing at path: everything before the entities, the
// entities formatted by format for items [0, items) in blocks of block_items
// (an item may give one entity or several), then everything after them. The
// stop flag is checked between blocks; a stop or failure leaves path as it was.
// With a hold, the finished file is kept there uncommitted.
void save_streamed_drawing(const std::string& path, const DxfStreamPlan& plan, std::size_t items,
                           std::size_t block_items, const BlockFormatter& format, const StopFlag* stop = nullptr,
                           OutputHold* hold = nullptr);

}  // namespace sarvel
