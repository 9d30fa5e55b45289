/*
 * Tests the camera by turning angles, pan and scale into image positions and comparing them with
 * values worked out by hand or by a second route. Each test starts from a preset, changes its
 * fields or passes it through orbit, zoom_about or fit, and reads the result back through
 * view_basis or project. Those three functions return a new camera, so the starting one stays
 * available as the reference. World coordinates are compared to 1e-12 and pixels mostly to 1e-9.
 */
#include "view/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tetrahedron.h"

namespace sarvel::view {
namespace {

constexpr double pi = std::numbers::pi;

void expect_near(const Point3& a, const Point3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-12) << what;
    EXPECT_NEAR(a.y, b.y, 1e-12) << what;
    EXPECT_NEAR(a.z, b.z, 1e-12) << what;
}

TEST(ViewCamera, PresetsLookFromTheirDirections) {
    struct Case {
        Preset preset;
        Point3 right, up, toward;
    };
    // The sine and cosine of 45 degrees. The three-quarter view looks from an azimuth halfway
    // between two axes and 30 degrees above the horizon, hence a toward.z of 0.5 and a horizontal
    // length of sqrt(0.75).
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {Preset::top, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {Preset::side, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {Preset::three_quarter,
         {h, h, 0},
         {-0.5 * h, 0.5 * h, std::sqrt(0.75)},
         {std::sqrt(0.75) * h, -std::sqrt(0.75) * h, 0.5}},
    };
    for (const Case& c : cases) {
        const ViewBasis b = view_basis(preset_camera(c.preset));
        expect_near(b.right, c.right, "right");
        expect_near(b.up, c.up, "up");
        expect_near(b.toward, c.toward, "toward");
    }
}

TEST(ViewCamera, ProjectsAlongTheAxesWithScaleAndPan) {
    Camera c = preset_camera(Preset::three_quarter);
    c.target = {1, 2, 3};
    c.scale = 10;
    c.pan_x = 7;
    c.pan_y = -4;
    const ViewBasis b = view_basis(c);
    // Built from the camera's own axes, so the expected numbers need no trigonometry: 2 to the
    // right, 3 up and 5 toward the viewer.
    const Point3 p = c.target + (2.0 * b.right + (3.0 * b.up + 5.0 * b.toward));
    const ScreenPoint s = project(c, {200, 100}, p);
    // Half the width, plus the pan, plus 2 units at 10 pixels each, which gives 127.
    EXPECT_NEAR(s.x, 100 + 7 + 20, 1e-9);
    EXPECT_NEAR(s.y, 50 - 4 - 30, 1e-9);  // up the world is up the image
    // Depth stays in world units: the scale of 10 does not multiply it.
    EXPECT_NEAR(s.depth, 5, 1e-12);
}

// Turning the camera by an angle shows what turning the world the other way would.
TEST(ViewCamera, OrbitTurnsAboutTheVerticalThroughTheTarget) {
    Camera c = preset_camera(Preset::three_quarter);
    // Away from the origin, so that a turn about the world's own z axis would give different
    // positions and fail.
    c.target = {1, 2, 3};
    c.scale = 3;
    const Viewport vp{300, 200};
    const Point3 p{4, -1, 6};
    for (double angle : {0.3, pi / 2, -2.0}) {
        const Point3 d = p - c.target;
        // Rotates the offset from the target by -angle about z. Its height d.z is kept, as only
        // the azimuth changes.
        const Point3 turned = c.target + Point3{std::cos(-angle) * d.x - std::sin(-angle) * d.y,
                                                std::sin(-angle) * d.x + std::cos(-angle) * d.y, d.z};
        const ScreenPoint a = project(orbit(c, angle, 0.0), vp, p);
        const ScreenPoint b = project(c, vp, turned);
        EXPECT_NEAR(a.x, b.x, 1e-9) << angle;
        EXPECT_NEAR(a.y, b.y, 1e-9) << angle;
        EXPECT_NEAR(a.depth, b.depth, 1e-9) << angle;
    }
    // The tilt stops at straight down and straight up.
    EXPECT_DOUBLE_EQ(orbit(c, 0.0, 5.0).elevation, pi / 2);
    // Both requests overshoot a quarter turn of about 1.57 radians, so they end exactly on the
    // limit.
    EXPECT_DOUBLE_EQ(orbit(c, 0.0, -5.0).elevation, -pi / 2);
    // A tilt that is not a number leaves the elevation as it was; once stored, a NaN would spread
    // into each later projection.
    EXPECT_DOUBLE_EQ(orbit(c, 0.0, std::nan("")).elevation, c.elevation);
}

TEST(ViewCamera, ZoomKeepsThePointUnderTheCursor) {
    Camera c = preset_camera(Preset::side);
    c.scale = 20;
    c.pan_x = 5;
    const Viewport vp{400, 300};
    const Point3 p{1.5, 0.0, 2.0};
    const ScreenPoint before = project(c, vp, p);
    for (double factor : {1.25, 0.5, 3.0}) {
        // Starts from c for each factor, so the zooms do not build up. A change of scale alone
        // would shift p on the image, so the pan has to make up for it.
        const Camera z = zoom_about(c, vp, factor, before.x, before.y);
        EXPECT_DOUBLE_EQ(z.scale, 20 * factor);
        const ScreenPoint after = project(z, vp, p);
        EXPECT_NEAR(after.x, before.x, 1e-9) << factor;
        EXPECT_NEAR(after.y, before.y, 1e-9) << factor;
    }
    // Zero, negative, NaN and infinite factors have no usable scale, so the old value of 20 is
    // kept.
    for (double bad : {0.0, -2.0, std::nan(""), HUGE_VAL}) EXPECT_EQ(zoom_about(c, vp, bad, 10, 10).scale, 20);
}

TEST(ViewCamera, FitKeepsEveryCornerInsideAndFillsTheImage) {
    const auto tet = sarvel::testing::tetrahedron();
    struct Case {
        Camera camera;
        Viewport viewport;
        double margin;
    };
    Camera odd = orbit(preset_camera(Preset::side), 2.2, -0.4);
    odd.scale = 1e-3;  // a far-off start must not matter
    odd.pan_x = -500;
    const Case cases[] = {
        {preset_camera(Preset::top), {800, 800}, 10},
        {preset_camera(Preset::side), {640, 200}, 12},
        {preset_camera(Preset::three_quarter), {150, 900}, 0},
        {odd, {333, 277}, 20},
    };
    for (const Case& c : cases) {
        // Only the viewing angles of c.camera should matter here; scale and pan are worked out
        // afresh from the vertices.
        const Camera f = fit(c.camera, c.viewport, tet.vertices, c.margin);
        // Starting at opposite infinities lets the first vertex set all four bounds.
        double lo_x = HUGE_VAL, hi_x = -HUGE_VAL, lo_y = HUGE_VAL, hi_y = -HUGE_VAL;
        for (const Point3& v : tet.vertices) {
            const ScreenPoint s = project(f, c.viewport, v);
            lo_x = std::min(lo_x, s.x);
            hi_x = std::max(hi_x, s.x);
            lo_y = std::min(lo_y, s.y);
            hi_y = std::max(hi_y, s.y);
        }
        EXPECT_GE(lo_x, c.margin - 1e-9);
        EXPECT_LE(hi_x, c.viewport.width - c.margin + 1e-9);
        EXPECT_GE(lo_y, c.margin - 1e-9);
        EXPECT_LE(hi_y, c.viewport.height - c.margin + 1e-9);
        // Centred, and touching the margin on one axis: as large as fits.
        EXPECT_NEAR(lo_x + hi_x, c.viewport.width, 1e-9);
        // Equal gaps at both ends make the two extremes add up to the full height.
        EXPECT_NEAR(lo_y + hi_y, c.viewport.height, 1e-9);
        // The usable width is what both margins leave: 640 with a margin of 12 leaves 616. One
        // scale serves both axes, so in general only one of them can be filled.
        const bool fills_width = std::abs(hi_x - lo_x - (c.viewport.width - 2 * c.margin)) < 1e-9;
        const bool fills_height = std::abs(hi_y - lo_y - (c.viewport.height - 2 * c.margin)) < 1e-9;
        EXPECT_TRUE(fills_width || fills_height);
        EXPECT_EQ(f.azimuth, c.camera.azimuth);
        EXPECT_EQ(f.elevation, c.camera.elevation);
    }
    // Nothing to show, or one spot: a usable camera centred on it.
    const Camera none = fit(preset_camera(Preset::top), {100, 80}, {}, 10);
    EXPECT_TRUE(std::isfinite(none.scale) && none.scale > 0);
    // Two equal points have no extent, so a scale found by dividing by their size would be
    // infinite. The spot must still land on the middle of the image.
    const Camera spot = fit(preset_camera(Preset::top), {100, 80}, {{4, 5, 6}, {4, 5, 6}}, 10);
    const ScreenPoint s = project(spot, {100, 80}, {4, 5, 6});
    EXPECT_DOUBLE_EQ(s.x, 50);
    EXPECT_DOUBLE_EQ(s.y, 40);
}

}  // namespace
}  // namespace sarvel::view
