#pragma once
// One frame of the view: the surface triangles projected, flat shaded from a
// light fixed relative to the viewer and put in drawing order, the wireframe
// edges likewise, and picking of the triangle drawn on top at an image point.
// The widget paints exactly this order, so what is picked is what is seen.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "surface/triangles.h"
#include "common/rgb.h"
#include "view/camera.h"

namespace sarvel::view {

// A triangle as it is drawn.
struct DrawTriangle {
    std::size_t index = 0;               // position in the triangle list
    std::array<ScreenPoint, 3> corners;  // its corners on the image, in list order
    bool facing = false;                 // its outward side faces the viewer
    double shade = 0.0;                  // brightness from the light, 0 to 1
};

// A wireframe edge as it is drawn.
struct DrawEdge {
    ScreenPoint from;
    ScreenPoint to;
    double nearness = 0.0;  // 0 for the farthest edge of the frame, 1 for the nearest
};

// Brightness of a triangle whose unit normal, turned toward the viewer, is n:
// 0.3 ambient plus 0.7 times the cosine to the light (up, left and in front of
// the viewer), the cosine counted as 0 when the light is behind; a triangle
// seen from inside (not facing) gets 0.8 of that, so the inside reads darker.
// A zero normal gets the ambient part alone.
double flat_shade(const ViewBasis& basis, const Point3& normal, bool facing);

// Takes a camera, the image, vertices and triangles as vertex indices (a
// triangle naming a missing vertex is left out); gives the triangles in
// drawing order: every triangle seen from inside before every one facing the
// viewer (for a convex shell the inside is always behind the outside), each
// group from far to near by the depth of its centroid, ties in list order.
std::vector<DrawTriangle> depth_sorted_triangles(const Camera& camera, const Viewport& viewport,
                                                 const std::vector<Point3>& vertices,
                                                 const std::vector<TriangleIndices>& triangles);

// Takes a camera, the image, vertices and 0-based edges (an edge naming a
// missing vertex is left out); gives the edges far to near by their midpoints'
// depth, ties in list order.
std::vector<DrawEdge> depth_sorted_edges(const Camera& camera, const Viewport& viewport,
                                         const std::vector<Point3>& vertices,
                                         const std::vector<std::array<std::int64_t, 2>>& edges);

// True when image point (x, y) lies inside or on the border of the triangle's
// image; a triangle whose image has no area contains no point.
bool covers(const DrawTriangle& triangle, double x, double y);

// The area of a triangle's image in square pixels.
double image_area(const DrawTriangle& triangle);

// True when a triangle's image is large enough (24 square pixels or more) for
// its outline to help: on smaller ones a one-pixel outline would cover most
// of the fill and turn a dense or edge-on part of the dome into a dark smear.
bool outlined(const DrawTriangle& triangle);

// Takes a frame in drawing order and an image point; gives the list position
// of the last-drawn triangle covering the point, or nothing.
std::optional<std::size_t> pick(const std::vector<DrawTriangle>& frame, double x, double y);

// The view's colours.
inline constexpr Rgb BACKGROUND_COLOR{236, 238, 242};
inline constexpr Rgb EDGE_COLOR{45, 45, 50};
inline constexpr Rgb DIMMED_EDGE_COLOR{190, 192, 198};

// Takes the type number of every triangle; gives the type colour list by
// position (colors_by_position) for positions 0 to the largest type number (at
// least 0), so that type t takes colour t - 1 as in the type-coloured PLY.
std::vector<Rgb> type_palette(const std::vector<int>& labels);

// Takes the type colour list and a type number; gives colour t - 1, or mid
// grey for a type the list does not reach.
Rgb type_color(const std::vector<Rgb>& palette, int type);

// Takes a type colour, a brightness and whether the triangle is dimmed (its
// type is not among those highlighted); gives the fill: each channel times the
// brightness, rounded; dimmed, that colour a quarter and the background three
// quarters, rounded.
Rgb face_color(const Rgb& type_color, double shade, bool dimmed);

}  // namespace sarvel::view
