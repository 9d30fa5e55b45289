#pragma once
// The checks a DXF drawing applies when values enter it, so that a drawing
// that holds them can always be written. Each throws DxfError naming the
// value and what is wrong with it; none changes anything.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/point3.h"
#include "formats/dxf.h"

namespace sarvel::dxf {

// Takes a layer name; throws when it is empty, not valid UTF-8, holds a
// control character or a character DXF reserves, or is longer than 255
// characters.
void check_layer_name(std::string_view name);

// Takes a point and what it is (and its corner number from 1, or 0); throws
// when a coordinate is not finite.
void check_point(const Point3& p, const char* what, int corner = 0);

// Layer names compare without regard to ASCII case: gives the upper-cased
// name, the key under which a layer is known.
std::string layer_key(std::string_view name);

// Throws for a true colour above 0xFFFFFF.
void check_true_color(std::uint32_t true_color);

// Throws for a LINE end that is not finite.
void check_line(const Point3& start, const Point3& end);

// Throws for a 3DFACE corner that is not finite.
void check_face_corners(const std::array<Point3, 4>& corners);

// Throws for a TEXT that is not one line of valid UTF-8, a height that is not
// finite and positive, or an insertion point that is not finite.
void check_text(std::string_view text, double height, const Point3& insert);

// Checks everything an entity holds, so that the written file is sound.
void check_entity(const DxfEntity& e);

}  // namespace sarvel::dxf
