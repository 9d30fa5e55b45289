#pragma once
// A small ASCII DXF writer for drawing release R2010 (AC1024). A drawing is a
// plain value: layers and model-space entities in the order they were added.
// Saving writes a complete drawing (header, classes, tables, blocks, entities,
// objects) with unique handles, so CAD programs open it without repairs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/point3.h"

namespace sarvel {

enum class DxfEntityKind { line, face3d, text };

// One model-space entity. points[0..1] for a LINE, points[0..3] for a 3DFACE,
// points[0] (insertion point) for a TEXT.
struct DxfEntity {
    DxfEntityKind kind = DxfEntityKind::line;
    std::string layer = "0";
    std::optional<std::uint32_t> true_color;  // red * 65536 + green * 256 + blue
    std::array<Point3, 4> points{};
    std::string text;     // TEXT only
    double height = 0.0;  // TEXT only
};

struct DxfModelSpace {
    std::vector<DxfEntity> entities;
};

struct DxfDrawing {
    std::vector<std::string> layers;  // layers added beyond the standard layer "0"
    DxfModelSpace modelspace;
};

// A new, empty R2010 drawing.
DxfDrawing new_drawing();

// The drawing's model space, to which entities are added.
DxfModelSpace& modelspace(DxfDrawing& drawing);

// True when the layer table holds a layer of that name ("0" always exists).
bool has_layer(const DxfDrawing& drawing, std::string_view name);

// Adds a layer given only by its name.
void add_layer(DxfDrawing& drawing, std::string name);

// Adds a LINE on layer 0 with no colour of its own.
void add_line(DxfModelSpace& msp, const Point3& start, const Point3& end);

// Adds a 3DFACE on layer with a 24-bit true colour and four corners.
void add_3dface(DxfModelSpace& msp, std::string layer, std::uint32_t true_color,
                const std::array<Point3, 4>& corners);

// Adds a TEXT with its height, layer and insertion point.
void add_text(DxfModelSpace& msp, std::string text, double height, std::string layer, const Point3& insert);

// The drawing as DXF text.
std::string encode_drawing(const DxfDrawing& drawing);

// Saves the drawing at path, creating or replacing the file.
void save_drawing(const DxfDrawing& drawing, const std::string& path);

}  // namespace sarvel
