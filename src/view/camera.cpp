/*
 * Turns world points into image pixels with an orthographic camera, and derives new cameras from
 * old ones for orbiting, zooming and fitting. Projection first builds three axes from the two
 * angles, then measures each point's offset from the target along them; scale and pan act only
 * afterwards, in pixels. The functions share no state: each takes a camera by reference and gives
 * a result by value, so a caller must keep the returned camera for a change to take effect.
 */
#include "view/camera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace sarvel::view {

namespace {

constexpr double MIN_SCALE = 1e-9;
constexpr double MAX_SCALE = 1e9;

}  // namespace

// Right depends on the azimuth alone, so the basis stays defined when looking straight down, where
// a cross product with the vertical axis would vanish. At azimuth 0 and elevation 0, right is (1,
// 0, 0), toward is (0, -1, 0) and up is (0, 0, 1).
ViewBasis view_basis(const Camera& camera) {
    const double ca = std::cos(camera.azimuth);
    const double sa = std::sin(camera.azimuth);
    const double ce = std::cos(camera.elevation);
    const double se = std::sin(camera.elevation);
    ViewBasis b;
    b.right = {ca, sa, 0.0};
    b.toward = {ce * sa, -ce * ca, se};
    b.up = cross(b.toward, b.right);
    return b;
}

namespace {

ScreenPoint project_with(const ViewBasis& b, const Camera& camera, const Viewport& viewport, const Point3& p) {
    const Point3 d = p - camera.target;
    return {viewport.width / 2 + camera.pan_x + camera.scale * dot(d, b.right),
            viewport.height / 2 + camera.pan_y - camera.scale * dot(d, b.up), dot(d, b.toward)};
}

}  // namespace

ScreenPoint project(const Camera& camera, const Viewport& viewport, const Point3& p) {
    return project_with(view_basis(camera), camera, viewport, p);
}

std::vector<ScreenPoint> project_all(const Camera& camera, const Viewport& viewport,
                                     const std::vector<Point3>& points) {
    // The basis is the same for every point, so its sines and cosines are computed once here
    // rather than per point as in project.
    const ViewBasis b = view_basis(camera);
    std::vector<ScreenPoint> out;
    out.reserve(points.size());
    for (const Point3& p : points) out.push_back(project_with(b, camera, viewport, p));
    return out;
}

Camera orbit(const Camera& camera, double d_azimuth, double d_elevation) {
    Camera c = camera;
    // The remainder keeps the azimuth within -pi to pi however long the user turns: 3.0 + 0.5
    // becomes about -2.78. A non-finite step leaves its angle alone.
    if (std::isfinite(d_azimuth)) c.azimuth = std::remainder(c.azimuth + d_azimuth, 2 * std::numbers::pi);
    if (std::isfinite(d_elevation)) {
        c.elevation = std::clamp(c.elevation + d_elevation, -std::numbers::pi / 2, std::numbers::pi / 2);
    }
    return c;
}

Camera zoom_about(const Camera& camera, const Viewport& viewport, double factor, double x, double y) {
    if (!(factor > 0.0) || !std::isfinite(factor)) return camera;
    Camera c = camera;
    c.scale = std::clamp(camera.scale * factor, MIN_SCALE, MAX_SCALE);
    // The pan must follow the scale change that survived the clamp, not the requested factor. At
    // the upper limit applied is 1 and the pan stays put.
    const double applied = c.scale / camera.scale;
    // The target's offset from (x, y) grows by the applied factor, so the point
    // under (x, y) stays there.
    const double cx = viewport.width / 2;
    const double cy = viewport.height / 2;
    // With x 100 pixels right of the centre, no pan and applied 2, pan_x becomes 100 - 2 * 100 =
    // -100.
    c.pan_x = (x - cx) - applied * ((x - cx) - camera.pan_x);
    c.pan_y = (y - cy) - applied * ((y - cy) - camera.pan_y);
    return c;
}

Camera fit(const Camera& camera, const Viewport& viewport, const std::vector<Point3>& points, double margin) {
    Camera c = camera;
    c.pan_x = 0.0;
    c.pan_y = 0.0;
    c.scale = 1.0;
    if (points.empty()) {
        c.target = {};
    } else {
        Point3 lo = points.front();
        Point3 hi = points.front();
        for (const Point3& p : points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        c.target = (lo + hi) / 2;
    }
    // Extent of the points along the image axes, about the target.
    const ViewBasis b = view_basis(c);
    // Starting from 0 counts the target itself in the extent and leaves both spans 0 when there
    // are no points.
    double min_r = 0.0, max_r = 0.0, min_u = 0.0, max_u = 0.0;
    for (const Point3& p : points) {
        const Point3 d = p - c.target;
        const double r = dot(d, b.right);
        const double u = dot(d, b.up);
        min_r = std::min(min_r, r);
        max_r = std::max(max_r, r);
        min_u = std::min(min_u, u);
        max_u = std::max(max_u, u);
    }
    const double span_r = max_r - min_r;
    const double span_u = max_u - min_u;
    const double room_w = std::max(viewport.width - 2 * margin, 1.0);
    const double room_h = std::max(viewport.height - 2 * margin, 1.0);
    // The tighter direction decides: spans 2 by 1 in a room of 800 by 600 give min(400, 600) =
    // 400. A zero span sets no limit, which also avoids dividing by zero.
    double scale = std::numeric_limits<double>::infinity();
    if (span_r > 0.0) scale = std::min(scale, room_w / span_r);
    if (span_u > 0.0) scale = std::min(scale, room_h / span_u);
    if (!std::isfinite(scale)) scale = std::min(room_w, room_h);
    c.scale = std::clamp(scale, MIN_SCALE, MAX_SCALE);
    // Moves the middle of the projected extent to the image centre, since the box centre need not
    // project there. It uses the clamped scale, so it must come after it.
    c.pan_x = -c.scale * (min_r + max_r) / 2;
    c.pan_y = c.scale * (min_u + max_u) / 2;
    return c;
}

Camera preset_camera(Preset preset) {
    Camera c;
    switch (preset) {
        case Preset::top:
            c.elevation = std::numbers::pi / 2;
            break;
        case Preset::side:
            break;
        case Preset::three_quarter:
            c.azimuth = std::numbers::pi / 4;
            c.elevation = std::numbers::pi / 6;
            break;
    }
    return c;
}

}  // namespace sarvel::view
