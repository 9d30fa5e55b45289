#include "view/frame.h"

#include <gtest/gtest.h>

#include <numbers>

#include "analysis/type_colors.h"
#include "tetrahedron.h"

namespace sarvel::view {
namespace {

constexpr double pi = std::numbers::pi;
const Viewport viewport{400, 300};

// The views the tetrahedron is looked at from: presets and odd angles, each fitted.
std::vector<Camera> cameras(const std::vector<Point3>& vertices) {
    std::vector<Camera> out;
    for (Preset p : {Preset::top, Preset::side, Preset::three_quarter}) out.push_back(preset_camera(p));
    out.push_back(orbit(preset_camera(Preset::side), 1.0, 0.7));
    out.push_back(orbit(preset_camera(Preset::side), -2.5, -0.9));
    out.push_back(orbit(preset_camera(Preset::top), 0.4, -0.2));
    for (Camera& c : out) c = fit(c, viewport, vertices, 20);
    return out;
}

// A point inside a triangle's image that lies on no border of the others in
// these views (unlike the centroid, which a top view puts on a diagonal).
ScreenPoint inner_point(const DrawTriangle& t) {
    const double w[3] = {0.3, 0.33, 0.37};
    return {(w[0] * t.corners[0].x + w[1] * t.corners[1].x) + w[2] * t.corners[2].x,
            (w[0] * t.corners[0].y + w[1] * t.corners[1].y) + w[2] * t.corners[2].y, 0.0};
}

ScreenPoint centroid(const DrawTriangle& t) {
    return {(t.corners[0].x + t.corners[1].x + t.corners[2].x) / 3,
            (t.corners[0].y + t.corners[1].y + t.corners[2].y) / 3,
            (t.corners[0].depth + t.corners[1].depth + t.corners[2].depth) / 3};
}

TEST(ViewFrame, InsideFacesAreDrawnBehindFacesTowardTheViewer) {
    const auto tet = sarvel::testing::tetrahedron();
    for (const Camera& c : cameras(tet.vertices)) {
        const auto frame = depth_sorted_triangles(c, viewport, tet.vertices, tet.triangles);
        ASSERT_EQ(frame.size(), 4u);
        std::size_t facing = 0;
        for (std::size_t k = 0; k < frame.size(); ++k) {
            if (frame[k].facing) {
                ++facing;
            } else {
                EXPECT_EQ(facing, 0u) << "a face seen from inside drawn after one facing the viewer";
            }
            if (k > 0 && frame[k].facing == frame[k - 1].facing) {
                EXPECT_LE(centroid(frame[k - 1]).depth, centroid(frame[k]).depth) << "far to near";
            }
        }
        EXPECT_GE(facing, 1u);
        EXPECT_LE(facing, 3u);
    }
}

// Every point of a convex body's image is covered by one face toward the viewer
// and one away from it; the face toward the viewer is the one picked.
TEST(ViewFrame, FrontMostTriangleWinsThePick) {
    const auto tet = sarvel::testing::tetrahedron();
    for (const Camera& c : cameras(tet.vertices)) {
        const auto frame = depth_sorted_triangles(c, viewport, tet.vertices, tet.triangles);
        for (const DrawTriangle& t : frame) {
            const ScreenPoint p = inner_point(t);
            int covering = 0;
            for (const DrawTriangle& u : frame) covering += covers(u, p.x, p.y) ? 1 : 0;
            ASSERT_EQ(covering, 2);
            const auto picked = pick(frame, p.x, p.y);
            ASSERT_TRUE(picked.has_value());
            if (t.facing) {
                EXPECT_EQ(*picked, t.index);
            } else {
                EXPECT_NE(*picked, t.index);
                // The picked one is nearer at that point: its plane lies in front.
                bool front = false;
                for (const DrawTriangle& u : frame) front = front || (u.index == *picked && u.facing);
                EXPECT_TRUE(front);
            }
        }
        EXPECT_FALSE(pick(frame, -5, -5).has_value());
        EXPECT_FALSE(pick(frame, viewport.width - 1, viewport.height - 1).has_value());
    }
}

TEST(ViewFrame, MissingVerticesAndFlatImagesAreLeftOut) {
    const auto tet = sarvel::testing::tetrahedron();
    std::vector<TriangleIndices> triangles = tet.triangles;
    triangles.push_back({0, 1, 9});
    const Camera c = fit(preset_camera(Preset::top), viewport, tet.vertices, 20);
    EXPECT_EQ(depth_sorted_triangles(c, viewport, tet.vertices, triangles).size(), 4u);

    // Seen edge-on, a triangle has no area and covers nothing, not even its corners.
    DrawTriangle flat;
    flat.corners = {ScreenPoint{0, 0, 0}, ScreenPoint{10, 10, 0}, ScreenPoint{20, 20, 0}};
    EXPECT_FALSE(covers(flat, 5, 5));
    EXPECT_FALSE(covers(flat, 0, 0));
    DrawTriangle right = flat;
    right.corners[2] = {0, 20, 0};
    EXPECT_TRUE(covers(right, 0, 0));  // corners and borders count
    EXPECT_TRUE(covers(right, 3, 10));
    EXPECT_FALSE(covers(right, 11, 10));
    std::swap(right.corners[1], right.corners[2]);  // either winding
    EXPECT_TRUE(covers(right, 3, 10));

    // Outlines only where they leave the fill readable.
    struct AreaCase {
        std::array<ScreenPoint, 3> corners;
        double area;
        bool outlined;
    };
    const AreaCase areas[] = {
        {{ScreenPoint{0, 0, 0}, {8, 0, 0}, {0, 6, 0}}, 24.0, true},
        {{ScreenPoint{0, 0, 0}, {0, 6, 0}, {8, 0, 0}}, 24.0, true},
        {{ScreenPoint{10, 10, 0}, {15, 10, 0}, {10, 19, 0}}, 22.5, false},
        {{ScreenPoint{0, 0, 0}, {100, 1, 0}, {200, 2, 0}}, 0.0, false},
    };
    for (const AreaCase& a : areas) {
        DrawTriangle t;
        t.corners = a.corners;
        EXPECT_DOUBLE_EQ(image_area(t), a.area);
        EXPECT_EQ(outlined(t), a.outlined);
    }

    const std::vector<std::array<std::int64_t, 2>> edges = {{0, 1}, {-1, 2}, {2, 4}, {3, 0}};
    const auto drawn = depth_sorted_edges(c, viewport, tet.vertices, edges);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn.front().nearness, 0.0);
    EXPECT_EQ(drawn.back().nearness, 1.0);
}

TEST(ViewFrame, ShadeFollowsTheLightFixedToTheViewer) {
    for (const Camera& c : {preset_camera(Preset::top), orbit(preset_camera(Preset::side), 1.3, 0.2)}) {
        const ViewBasis b = view_basis(c);
        const Point3 light = -0.35 * b.right + (0.55 * b.up + 0.76 * b.toward);
        EXPECT_NEAR(flat_shade(b, 2.5 * light, true), 1.0, 1e-12);
        EXPECT_NEAR(flat_shade(b, 2.5 * light, false), 0.8, 1e-12);
        EXPECT_NEAR(flat_shade(b, -1.0 * light, true), 0.3, 1e-12);
        EXPECT_NEAR(flat_shade(b, {0, 0, 0}, true), 0.3, 1e-12);
        const double toward = flat_shade(b, b.toward, true);
        EXPECT_GT(toward, 0.3);
        EXPECT_LT(toward, 1.0);
    }
}

TEST(ViewFrame, FaceColoursShadeAndDim) {
    struct Case {
        Rgb type;
        double shade;
        bool dimmed;
        Rgb expected;
    };
    const Case cases[] = {
        {{200, 100, 10}, 1.0, false, {200, 100, 10}},
        {{200, 100, 10}, 0.5, false, {100, 50, 5}},
        {{254, 1, 3}, 0.3, false, {76, 0, 1}},
        // A quarter of the shaded colour, three quarters of the background (236, 238, 242).
        {{200, 100, 12}, 0.5, true, {202, 191, 183}},
        {{0, 0, 0}, 1.0, true, {177, 179, 182}},
    };
    for (const Case& c : cases) EXPECT_EQ(face_color(c.type, c.shade, c.dimmed), c.expected);
}

}  // namespace
}  // namespace sarvel::view

namespace sarvel::view {
namespace {

// Type t takes colour t - 1 of the type colour list, whatever the order of the labels.
TEST(ViewFrame, TypeTTakesColourTMinusOne) {
    const std::vector<Rgb> palette = type_palette({3, 1, 5, 2, 4});
    const std::vector<Rgb> colors = generate_colors(5);
    ASSERT_GE(palette.size(), 5u);
    for (int t = 1; t <= 5; ++t) EXPECT_EQ(type_color(palette, t), colors[static_cast<std::size_t>(t) - 1]);
    EXPECT_EQ(type_color(palette, 0), (Rgb{128, 128, 128}));
    EXPECT_EQ(type_color(type_palette({}), 1), generate_colors(0)[0]);
    EXPECT_EQ(type_color(palette, 99), (Rgb{128, 128, 128}));
}

}  // namespace
}  // namespace sarvel::view
