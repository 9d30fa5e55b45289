#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "view/strut_view.h"

namespace sarvel::view {
namespace {

TEST(UtilisationColor, FixedScaleFromGreenThroughYellowToRedAndPurpleAboveOne) {
    struct Case {
        double u;
        Rgb colour;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{0.0, {0, 170, 60}}, Case{-1.0, {0, 170, 60}}, Case{nan, {0, 170, 60}},
                          Case{0.25, {120, 185, 30}}, Case{0.5, {240, 200, 0}}, Case{1.0, {220, 30, 30}},
                          Case{1.0000001, {150, 0, 190}}, Case{7.0, {150, 0, 190}}}) {
        const Rgb got = utilisation_color(c.u);
        EXPECT_EQ(got.red, c.colour.red) << c.u;
        EXPECT_EQ(got.green, c.colour.green) << c.u;
        EXPECT_EQ(got.blue, c.colour.blue) << c.u;
    }
}

// Two struts seen from above: one low and one high, crossing on the image.
TEST(StrutFrame, FarStrutsComeFirstAndAPickTakesTheNearestLine) {
    const Camera top = preset_camera(Preset::top);
    const Viewport viewport{200, 200};
    const std::vector<Point3> joints = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 1}, {5, 5, 5}};
    const std::vector<std::array<std::size_t, 2>> struts = {{2, 3}, {0, 1}, {0, 9}};  // the last names no joint
    const Camera camera = fit(top, viewport, joints, 0.1);
    const std::vector<DrawStrut> frame = depth_sorted_struts(camera, viewport, joints, struts);
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].index, 1u);  // the low one, farther from a viewer above
    EXPECT_EQ(frame[1].index, 0u);
    // At the crossing both lines pass through the point: the one drawn later wins.
    const ScreenPoint crossing = project(camera, viewport, {0, 0, 0});
    EXPECT_EQ(pick_strut(frame, crossing.x, crossing.y, 3.0), 0u);
    // Beside the high strut's end only the low one is near.
    const ScreenPoint end = project(camera, viewport, {0.9, 0, 0});
    EXPECT_EQ(pick_strut(frame, end.x, end.y, 3.0), 1u);
    EXPECT_FALSE(pick_strut(frame, end.x, end.y + 40.0, 3.0).has_value());
}

TEST(StrutStatus, NamesTheStrutItsForcesAndItsUtilisation) {
    StrutStatus s;
    s.index = 11;
    s.kind = "B";
    s.length = 0.61234;
    s.n_min = -3.21049;
    s.n_max = 1.5;
    s.utilisation = 0.54349;
    s.governing = "1.35G+1.5S";
    EXPECT_EQ(strut_status(s),
              "Štap 12 (B) · dužina 0.612 m · N od -3.21 do 1.5 kN · iskorišćenost 0.543 (1.35G+1.5S)");
    s.frame = true;
    s.my = 0.1234;
    s.mz = 0.02;
    EXPECT_EQ(strut_status(s), "Štap 12 (B) · dužina 0.612 m · N od -3.21 do 1.5 kN · M_y 0.123, M_z 0.02 kNm "
                               "· iskorišćenost 0.543 (1.35G+1.5S)");
}

}  // namespace
}  // namespace sarvel::view
