/*
 * Tests how panel parts are laid flat, labelled and drawn, using made-up triangles instead of a
 * dome. Side lengths become separate flat triangles, which pass through the fabrication pack into
 * workshop parts. Those parts are then checked as placements in memory and as a saved DXF file
 * read back from disk. The surface is in metres, while the layout, the drawing and the strut width
 * are in millimetres.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/type_colors.h"
#include "fabrication/pack.h"
#include "fabrication/panels.h"
#include "support/dxf_check.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// Separate flat triangles, each given by its sides a, b, c (c the base along
// x) and repeated count times, with the edges between their corners.
struct Surface {
    std::vector<Point3> vertices;
    std::vector<MergedEdge> edges;
    std::vector<TriangleIndices> triangles;
};

Surface surface_of(const std::vector<std::pair<std::array<double, 3>, int>>& shapes) {
    Surface s;
    double x0 = 0.0;
    for (const auto& [sides, count] : shapes) {
        const double a = sides[0], b = sides[1], c = sides[2];
        // The base runs from (0, 0) to (c, 0), and the apex lies b from its first end and a from
        // its second. For sides 3, 4, 5 this gives x = (25 + 16 - 9) / 10 = 3.2 and y = sqrt(16 -
        // 10.24) = 2.4.
        const double x = ((c * c + b * b) - a * a) / (2.0 * c);
        // The clamp keeps rounding from putting a negative number under the root. A flat shape
        // such as 1, 1, 2 has x = 1 and gets y = 0.
        const double y = std::sqrt(std::max(0.0, b * b - x * x));
        for (int k = 0; k < count; ++k) {
            const std::size_t v = s.vertices.size();
            s.vertices.insert(s.vertices.end(), {{x0, 0, 0}, {x0 + c, 0, 0}, {x0 + x, y, 0}});
            s.triangles.push_back({v, v + 1, v + 2});
            s.edges.insert(s.edges.end(), {{v, v + 1}, {v + 1, v + 2}, {v + 2, v}});
            // The next triangle starts c + 1 beyond the end of this base, so triangles share no
            // vertices and all their edges are on the rim.
            x0 += 2.0 * c + 1.0;
        }
    }
    return s;
}

WorkshopParts parts_of(const Surface& s, double strut_width = 0.0) {
    const FabricationPack pack = build_fabrication_pack(s.vertices, s.edges, s.triangles, 0.001, 0.5);
    // Uses the same tolerances as the pack above, 0.001 m and 0.5 degrees. A strut width of 0
    // means no inset, which is the only way a panel without area gets through.
    return workshop_parts(s.vertices, s.triangles, pack, {0.001, 0.5, false, strut_width, ConnectorSystem{}});
}

struct Box {
    double x0, y0, x1, y1;
};

Box box_of(const std::vector<Point3>& points) {
    // Starts inside out so that the first point sets all four limits. An empty list returns this
    // inverted box.
    Box b{1e300, 1e300, -1e300, -1e300};
    for (const Point3& p : points) {
        b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    }
    return b;
}

// Strict comparisons: boxes that share only an edge or a corner do not overlap.
bool overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// True when p lies inside the counter-clockwise triangle.
bool inside(const std::array<Point3, 3>& t, const Point3& p) {
    for (std::size_t k = 0; k < 3; ++k) {
        const Point3& a = t[k];
        const Point3& b = t[(k + 1) % 3];
        // The cross product is positive when p lies left of the edge from a to b. A point on an
        // edge gives zero and counts as outside, and a clockwise triangle rejects every point, so
        // the test also fixes the winding of the placed corners.
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) <= 0.0) return false;
    }
    return true;
}

// Right, isosceles, equilateral, obtuse, needle-thin and small triangles, and
// enough of them to need several rows.
Surface mixed_panels() {
    std::vector<std::pair<std::array<double, 3>, int>> shapes = {
        {{3, 4, 5}, 12}, {{1, 1, 1.4142}, 1}, {{2, 2, 2}, 14}, {{1, 1, 1.9}, 7}, {{0.1, 2.0, 2.05}, 3},
        {{0.05, 0.05, 0.05}, 10},
    };
    // Thirty more shapes whose first side grows by 0.01, ten times the length tolerance, so none
    // of them are joined. With the six above they make the 36 parts that the tests expect, in one
    // to three copies each.
    for (int i = 0; i < 30; ++i) shapes.push_back({{1.0 + 0.01 * i, 1.2, 1.5}, i % 3 + 1});
    return surface_of(shapes);
}

TEST(Panels, LaidFlatAtTrueSizeInMillimetresWithoutOverlapsAndLabelsInside) {
    const WorkshopParts parts = parts_of(mixed_panels(), 20.0);
    const std::vector<PanelPlacement> placed = lay_out_panels(parts);
    ASSERT_EQ(parts.panels.size(), 36u);
    ASSERT_EQ(placed.size(), parts.panels.size());
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const PanelPlacement& p = placed[i];
        const PanelPart& part = parts.panels[i];
        SCOPED_TRACE(part.name);
        // Placements keep the order of the parts, which lets the loop pair them by index.
        EXPECT_EQ(p.part, i);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(norm(p.corners[(k + 1) % 3] - p.corners[k]), 1000.0 * part.sides[k], 1e-9 * part.sides[k]);
            // Both triangles must be moved without distortion: the inset is compared with its own
            // size in the part, scaled from metres to millimetres.
            EXPECT_NEAR(norm(p.inset[(k + 1) % 3] - p.inset[k]),
                        1000.0 * norm(part.inset[(k + 1) % 3] - part.inset[k]), 1e-9);
            EXPECT_TRUE(inside(p.corners, p.inset[k]) || part.sides[2] < 0.02) << "inset corner " << k;
        }
        EXPECT_EQ(p.label, part.name + " (" + std::to_string(part.triangles.size()) + " kom)");
        const Point3 l = p.label_insert;
        // A triangle is convex, so if the four corners of the label box are inside it, the whole
        // box is.
        for (const Point3& corner : {l, Point3{l.x + p.label_width, l.y, 0}, Point3{l.x, l.y + p.label_height, 0},
                                     Point3{l.x + p.label_width, l.y + p.label_height, 0}}) {
            EXPECT_TRUE(inside(p.corners, corner)) << "label corner " << corner.x << " " << corner.y;
        }
        // Reserves at least one text height of width per byte of the label, so the box checked
        // above is not an underestimate of the text.
        EXPECT_GE(p.label_width, p.label_height * static_cast<double>(p.label.size()));
        for (std::size_t k = 0; k < 3; ++k) {
            // Label k belongs to side k and begins with the name of the strut part there. The
            // space after the name keeps one name from matching a longer one that begins with it.
            EXPECT_EQ(p.edge_labels[k].rfind(parts.struts.parts[part.strut_part[k]].name + " ", 0), 0u);
        }
        boxes.push_back(box_of({p.corners.begin(), p.corners.end()}));
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(overlap(boxes[i], boxes[j])) << "parts " << i + 1 << " and " << j + 1;
        }
    }
    // Several rows, none much wider than the sheet is tall.
    const Box all = [&] {
        std::vector<Point3> corners;
        for (const PanelPlacement& p : placed) corners.insert(corners.end(), p.corners.begin(), p.corners.end());
        return box_of(corners);
    }();
    // Putting all 36 parts in one row would make the sheet far wider than tall, so this limit
    // forces the layout to wrap.
    EXPECT_LT(all.x1 - all.x0, 3.0 * (all.y1 - all.y0));
}

TEST(Panels, DrawingAuditsCleanInMillimetresWithBothOutlinesAndTheLabelsOnTheirLayers) {
    const WorkshopParts parts = parts_of(mixed_panels(), 20.0);
    testing::TempDir dir;
    const std::string path = dir.file("panels.dxf");
    save_drawing(panels_drawing(parts), path);
    const testing::DxfCheck c = testing::run_dxf_check(path);
    if (c.ezdxf_missing) GTEST_SKIP() << "/usr/bin/python3 cannot import ezdxf";
    ASSERT_TRUE(c.read_error.empty()) << c.read_error;
    EXPECT_EQ(c.audit_errors, 0);
    EXPECT_EQ(c.audit_fixes, 0);
    for (const std::string& m : c.audit_messages) ADD_FAILURE() << "audit: " << m;
    EXPECT_EQ(c.header.at("$INSUNITS"), "4");
    // In DXF, $MEASUREMENT 1 selects the metric system.
    EXPECT_EQ(c.header.at("$MEASUREMENT"), "1");
    // The order counts as well as the names. Layer "0" is the one every DXF drawing has, and the
    // three after it hold the cut outlines, the axis outlines and the labels.
    EXPECT_EQ(c.layers, (std::vector<std::string>{"0", "REZ", "OSE", "OZNAKE"}));
    const std::vector<Rgb> colors = generate_colors(parts.panels.size());
    ASSERT_EQ(c.entities.size(), 6 * parts.panels.size());
    for (std::size_t i = 0; i < parts.panels.size(); ++i) {
        const PanelPart& part = parts.panels[i];
        const auto* e = &c.entities[6 * i];
        EXPECT_EQ(e[0].type, "LWPOLYLINE");
        EXPECT_EQ(e[0].layer, "REZ");
        EXPECT_EQ(e[1].type, "LWPOLYLINE");
        EXPECT_EQ(e[1].layer, "OSE");
        for (std::size_t k = 0; k < 2; ++k) {
            // The outline is closed by its flag, so it holds three points and does not repeat the
            // first.
            EXPECT_TRUE(e[k].closed);
            ASSERT_EQ(e[k].points.size(), 3u);
        }
        for (std::size_t k = 0; k < 3; ++k) {
            // Only the axis outline has the true side lengths here; the 20 mm strut width makes
            // the cut outline smaller.
            EXPECT_NEAR(norm(e[1].points[(k + 1) % 3] - e[1].points[k]), 1000.0 * part.sides[k], 1e-3) << part.name;
        }
        EXPECT_EQ(e[2].text, part.name + " (" + std::to_string(part.triangles.size()) + " kom)");
        for (std::size_t k = 2; k < 6; ++k) {
            EXPECT_EQ(e[k].type, "TEXT");
            EXPECT_EQ(e[k].layer, "OZNAKE");
        }
        // All six entities of a part share one colour, and part i takes entry i + 1 of the
        // palette.
        for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(e[k].true_color, dxf_true_color(colors[i + 1]));
    }
}

TEST(Panels, StrutWiderThanAPanelIsRefusedAndAFlatPanelStillLaysOut) {
    const Surface flat = surface_of({{{1, 1, 1}, 2}, {{1, 1, 2}, 1}});  // the second has no area
    try {
        // Half of a 10 mm strut still has to come off each side, and a panel of zero height has no
        // room for that. The message must name both the form field and the part at fault, P2.
        parts_of(flat, 10.0);
        ADD_FAILURE() << "inset a panel without area";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("Širina štapa (mm)"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("P2"), std::string::npos) << e.what();
    }
    const std::vector<PanelPlacement> placed = lay_out_panels(parts_of(flat, 0.0));
    ASSERT_EQ(placed.size(), 2u);
    // Even without area the panel needs a label height above zero, or its text could not be drawn.
    EXPECT_GT(placed[1].label_height, 0.0);
}

}  // namespace
}  // namespace sarvel
