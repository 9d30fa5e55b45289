/*
 * Prepares what is painted for one view and answers which triangle lies under an image point.
 * Vertices are projected once, then triangles or edges are built from the shared screen points and
 * sorted so that later entries paint over earlier ones. Picking walks that same triangle order
 * backwards, so it must be given the list that was painted, unchanged. Colouring is separate: a
 * palette built from the type labels gives a base colour, which the stored shade then darkens.
 */
#include "view/frame.h"

#include <algorithm>
#include <cmath>

#include "analysis/type_colors.h"
#include "common/triangle_geometry.h"

namespace sarvel::view {

namespace {

// The light's direction in the camera's axes: up, to the left and in front.
constexpr double LIGHT_RIGHT = -0.35;
constexpr double LIGHT_UP = 0.55;
constexpr double LIGHT_TOWARD = 0.76;
constexpr double AMBIENT = 0.3;
constexpr double INSIDE_FACTOR = 0.8;

// Rounds before clamping, so the cast to eight bits cannot wrap. The limits are long to match the
// result of std::lround, as std::clamp needs one common type.
std::uint8_t channel(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

double flat_shade(const ViewBasis& basis, const Point3& normal, bool facing) {
    const double n = norm(normal);
    double shade = AMBIENT;
    // Skips the division for zero or non-finite lengths, which would otherwise spread NaN into the
    // colour.
    if (n > 0.0 && std::isfinite(n)) {
        const Point3 light = LIGHT_RIGHT * basis.right + (LIGHT_UP * basis.up + LIGHT_TOWARD * basis.toward);
        // The three light components do not form an exact unit vector, so the light is normalised
        // here as well.
        const double cosine = dot(normal / n, light / norm(light));
        shade += (1.0 - AMBIENT) * std::max(cosine, 0.0);
    }
    return facing ? shade : INSIDE_FACTOR * shade;
}

std::vector<DrawTriangle> depth_sorted_triangles(const Camera& camera, const Viewport& viewport,
                                                 const std::vector<Point3>& vertices,
                                                 const std::vector<TriangleIndices>& triangles) {
    const ViewBasis basis = view_basis(camera);
    const std::vector<ScreenPoint> screen = project_all(camera, viewport, vertices);
    std::vector<DrawTriangle> frame;
    std::vector<double> depth;
    frame.reserve(triangles.size());
    depth.reserve(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const TriangleIndices& t = triangles[i];
        // Must precede the lookups below, which are unchecked. Skipped triangles make the frame
        // shorter than the list, which is why each entry stores its own index.
        if (t[0] >= vertices.size() || t[1] >= vertices.size() || t[2] >= vertices.size()) continue;
        const Point3 normal = triangle_normal(vertices[t[0]], vertices[t[1]], vertices[t[2]]);
        // The world normal follows the corner order, so the winding of the list decides which side
        // is outward. An edge-on triangle, with a dot product of 0, counts as seen from inside.
        const bool facing = dot(normal, basis.toward) > 0.0;
        DrawTriangle d;
        d.index = i;
        d.corners = {screen[t[0]], screen[t[1]], screen[t[2]]};
        d.facing = facing;
        // The normal is flipped toward the viewer for inside faces, so they are lit on the side
        // that is seen.
        d.shade = flat_shade(basis, facing ? normal : -1.0 * normal, facing);
        frame.push_back(d);
        depth.push_back((d.corners[0].depth + d.corners[1].depth + d.corners[2].depth) / 3);
    }
    // Sort positions, then gather, so the comparisons read one small array.
    std::vector<std::size_t> order(frame.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Facing is compared before depth, so an inside triangle is painted first even if it is
        // nearer than a facing one.
        if (frame[a].facing != frame[b].facing) return !frame[a].facing;
        if (depth[a] != depth[b]) return depth[a] < depth[b];
        // std::sort does not keep equal elements in order; comparing positions makes ties follow
        // the list and the result repeatable.
        return a < b;
    });
    std::vector<DrawTriangle> sorted;
    sorted.reserve(frame.size());
    for (std::size_t k : order) sorted.push_back(frame[k]);
    return sorted;
}

std::vector<DrawEdge> depth_sorted_edges(const Camera& camera, const Viewport& viewport,
                                         const std::vector<Point3>& vertices,
                                         const std::vector<std::array<std::int64_t, 2>>& edges) {
    const std::vector<ScreenPoint> screen = project_all(camera, viewport, vertices);
    // The sign is tested first, because a negative index cast to unsigned would become a huge
    // number.
    const auto valid = [&](std::int64_t v) { return v >= 0 && static_cast<std::uint64_t>(v) < vertices.size(); };
    std::vector<DrawEdge> out;
    std::vector<double> depth;
    for (const auto& e : edges) {
        if (!valid(e[0]) || !valid(e[1])) continue;
        const ScreenPoint& a = screen[static_cast<std::size_t>(e[0])];
        const ScreenPoint& b = screen[static_cast<std::size_t>(e[1])];
        out.push_back({a, b, 0.0});
        depth.push_back((a.depth + b.depth) / 2);
    }
    // With no edges minmax_element gives end iterators, which must not be dereferenced below.
    if (out.empty()) return out;
    const auto [lo, hi] = std::minmax_element(depth.begin(), depth.end());
    const double span = *hi - *lo;
    std::vector<std::size_t> order(out.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });
    std::vector<DrawEdge> sorted;
    sorted.reserve(out.size());
    for (std::size_t k : order) {
        DrawEdge e = out[k];
        // Midpoint depths 2, 3 and 6 give 0, 0.25 and 1. When all depths are equal every edge
        // counts as nearest, which avoids 0 / 0.
        e.nearness = span > 0.0 ? (depth[k] - *lo) / span : 1.0;
        sorted.push_back(e);
    }
    return sorted;
}

// Tests on which side of each edge the point lies. For corners (0, 0), (4, 0), (0, 4) and point
// (1, 1), area is 16 and the sides are 4, 8 and 4, all of the same sign, so the point is inside.
bool covers(const DrawTriangle& triangle, double x, double y) {
    const ScreenPoint& a = triangle.corners[0];
    const ScreenPoint& b = triangle.corners[1];
    const ScreenPoint& c = triangle.corners[2];
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // Without this, a triangle collapsed to a line would contain points along the whole line,
    // since all three side values would be 0 there.
    if (!(area != 0.0) || !std::isfinite(area)) return false;
    const double s0 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    const double s1 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
    const double s2 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
    // Both windings occur on the image, because triangles seen from behind appear mirrored, so the
    // sign of area selects the test.
    if (area > 0.0) return s0 >= 0.0 && s1 >= 0.0 && s2 >= 0.0;
    return s0 <= 0.0 && s1 <= 0.0 && s2 <= 0.0;
}

double image_area(const DrawTriangle& triangle) {
    const ScreenPoint& a = triangle.corners[0];
    const ScreenPoint& b = triangle.corners[1];
    const ScreenPoint& c = triangle.corners[2];
    // The cross product is twice the signed area; the absolute value makes the result independent
    // of winding.
    return std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

bool outlined(const DrawTriangle& triangle) { return image_area(triangle) >= 24.0; }

std::optional<std::size_t> pick(const std::vector<DrawTriangle>& frame, double x, double y) {
    // The last-drawn triangle lies on top, so the first hit from the end is the visible one.
    for (auto it = frame.rbegin(); it != frame.rend(); ++it) {
        if (covers(*it, x, y)) return it->index;
    }
    return std::nullopt;
}

std::vector<Rgb> type_palette(const std::vector<int>& labels) {
    // Starting at 0 keeps the cast below valid for empty or negative labels. Labels {2, 5} ask for
    // 6 colours, of which type 5 uses position 4.
    int top = 0;
    for (int t : labels) top = std::max(top, t);
    // Types are numbered 1 to top: type t sits at position t - 1.
    return colors_by_position(static_cast<std::size_t>(top) + 1);
}

Rgb type_color(const std::vector<Rgb>& palette, int type) {
    // The lower bound is checked before the cast, so type 0 or a negative type falls through to
    // grey.
    if (type >= 1 && static_cast<std::size_t>(type) <= palette.size())
        return palette[static_cast<std::size_t>(type) - 1];
    return {128, 128, 128};
}

Rgb face_color(const Rgb& type_color, double shade, bool dimmed) {
    const double r = type_color.red * shade;
    const double g = type_color.green * shade;
    const double b = type_color.blue * shade;
    if (!dimmed) return {channel(r), channel(g), channel(b)};
    // The shaded channel is rounded first and the mix rounded again. Red 200 at shade 0.5 gives
    // 100, and dimmed over a background of 236 it gives 25 + 177 = 202.
    const auto mix = [](std::uint8_t c, std::uint8_t back) { return channel(0.25 * c + 0.75 * back); };
    return {mix(channel(r), BACKGROUND_COLOR.red), mix(channel(g), BACKGROUND_COLOR.green),
            mix(channel(b), BACKGROUND_COLOR.blue)};
}

}  // namespace sarvel::view
