#pragma once
// The view's camera: an orthographic view of the dome from a direction given by
// an azimuth about the vertical (z) axis and a tilt above the horizon, with a
// scale in pixels per unit and a pan in pixels. Toolkit-free, so the widget and
// the tests share one projection.

#include <vector>

#include "common/point3.h"

namespace sarvel::view {

// The image the view draws into, in pixels; (0, 0) is the top left corner.
struct Viewport {
    double width = 0.0;
    double height = 0.0;
};

struct Camera {
    double azimuth = 0.0;    // radians about +z; 0 looks along +y (the viewer stands on -y)
    double elevation = 0.0;  // radians above the horizon, -pi/2 to pi/2; pi/2 looks straight down
    Point3 target;           // the world point shown at the image centre plus the pan
    double scale = 1.0;      // pixels per world unit
    double pan_x = 0.0;      // pixels the target sits right of the image centre
    double pan_y = 0.0;      // pixels the target sits below the image centre
};

// The camera's axes in world coordinates, each of unit length and right-handed:
// right along the image's x, up along the image's -y, toward pointing from the
// scene to the viewer (right x up = toward).
struct ViewBasis {
    Point3 right;
    Point3 up;
    Point3 toward;
};

// A world point on the image: x to the right, y down, in pixels, and its depth
// along the viewing direction (larger is nearer the viewer).
struct ScreenPoint {
    double x = 0.0;
    double y = 0.0;
    double depth = 0.0;
};

// The named views the window offers.
enum class Preset { top, side, three_quarter };

// Takes a camera; gives its axes.
ViewBasis view_basis(const Camera& camera);

// Takes a camera, the image and a world point; gives where it lands.
ScreenPoint project(const Camera& camera, const Viewport& viewport, const Point3& p);

// The same for many points at once, in their order.
std::vector<ScreenPoint> project_all(const Camera& camera, const Viewport& viewport, const std::vector<Point3>& points);

// Takes a camera and two angle steps in radians; gives it turned about the
// vertical axis by d_azimuth and tilted by d_elevation, the tilt held within
// -pi/2 to pi/2. Target, scale and pan stay.
Camera orbit(const Camera& camera, double d_azimuth, double d_elevation);

// Takes a camera, the image, a zoom factor (above 1 comes closer) and an image
// point; gives the camera scaled by factor so that the world point under (x, y)
// stays under it. The scale is held within [1e-9, 1e9]; a factor that is not
// positive and finite changes nothing.
Camera zoom_about(const Camera& camera, const Viewport& viewport, double factor, double x, double y);

// Takes a camera, the image, points and a margin in pixels; gives the camera
// with the same direction, the target at the centre of the points' box, and the
// scale and pan that put the points' image as large as fits within the margin,
// centred. Without points, or with all of them at one spot, the scale is chosen
// as if they spanned one unit.
Camera fit(const Camera& camera, const Viewport& viewport, const std::vector<Point3>& points, double margin);

// Takes a preset; gives a camera looking from its direction (target, scale and
// pan left at their defaults, for fit to set): top looks straight down with +x
// to the right and +y up the image, side looks horizontally along +y, and
// three-quarter looks from 45 degrees round and 30 degrees up.
Camera preset_camera(Preset preset);

}  // namespace sarvel::view
