#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/type_colors.h"
#include "fabrication/panels.h"
#include "support/dxf_check.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// Types given by their sorted side lengths and counts, numbered from 1.
TriangleGrouping grouping_of(const std::vector<std::pair<std::array<float, 3>, std::int64_t>>& types) {
    TriangleGrouping g;
    int t = 0;
    for (const auto& [lengths, count] : types) {
        ++t;
        g.groups.push_back({TypeKey{lengths, {}}, t});
        g.group_stats[t] = {count, 0.0};
        for (std::int64_t k = 0; k < count; ++k) g.labels.push_back(t);
    }
    return g;
}

struct Box {
    double x0, y0, x1, y1;
};

Box box_of(const std::vector<Point3>& points) {
    Box b{1e300, 1e300, -1e300, -1e300};
    for (const Point3& p : points) {
        b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    }
    return b;
}

bool overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// True when p lies inside the counter-clockwise triangle.
bool inside(const std::array<Point3, 3>& t, const Point3& p) {
    for (std::size_t k = 0; k < 3; ++k) {
        const Point3& a = t[k];
        const Point3& b = t[(k + 1) % 3];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) <= 0.0) return false;
    }
    return true;
}

// Right, isosceles, equilateral, obtuse, needle-thin and tiny triangles, and
// enough of them to need several rows.
TriangleGrouping mixed_types() {
    std::vector<std::pair<std::array<float, 3>, std::int64_t>> types = {
        {{3, 4, 5}, 12}, {{1, 1, 1.4142f}, 1}, {{2, 2, 2}, 144}, {{1, 1, 1.9f}, 7}, {{0.1f, 2.0f, 2.05f}, 3},
        {{0.01f, 0.01f, 0.01f}, 100000},
    };
    for (int i = 0; i < 30; ++i) types.push_back({{1.0f + 0.01f * i, 1.2f, 1.5f}, i + 1});
    return grouping_of(types);
}

TEST(Panels, LaidFlatAtTrueSizeWithoutOverlapsAndLabelsInside) {
    const TriangleGrouping g = mixed_types();
    const std::vector<PanelPlacement> placed = lay_out_panels(g);
    ASSERT_EQ(placed.size(), g.groups.size());
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const PanelPlacement& p = placed[i];
        SCOPED_TRACE("type " + std::to_string(p.type_number));
        EXPECT_EQ(p.type_number, static_cast<int>(i + 1));
        EXPECT_EQ(p.count, g.group_stats.at(p.type_number).count);
        std::array<double, 3> sides{};
        for (std::size_t k = 0; k < 3; ++k) sides[k] = norm(p.corners[(k + 1) % 3] - p.corners[k]);
        std::sort(sides.begin(), sides.end());
        std::array<float, 3> key = g.groups[i].key.lengths;
        std::sort(key.begin(), key.end());  // the last types list theirs out of order
        for (std::size_t k = 0; k < 3; ++k) {
            const double expected = key[k];
            EXPECT_NEAR(sides[k], expected, 1e-12 * expected) << k;
        }
        EXPECT_EQ(p.label, std::to_string(p.type_number) + " (" + std::to_string(p.count) + " kom)");
        const Point3 l = p.label_insert;
        for (const Point3& corner : {l, Point3{l.x + p.label_width, l.y, 0}, Point3{l.x, l.y + p.label_height, 0},
                                     Point3{l.x + p.label_width, l.y + p.label_height, 0}}) {
            EXPECT_TRUE(inside(p.corners, corner)) << "label corner " << corner.x << " " << corner.y;
        }
        EXPECT_GE(p.label_width, p.label_height * static_cast<double>(p.label.size()));
        boxes.push_back(box_of({p.corners.begin(), p.corners.end()}));
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(overlap(boxes[i], boxes[j])) << "types " << i + 1 << " and " << j + 1;
        }
    }
    // Several rows, none much wider than the sheet is tall.
    const Box all = [&] {
        std::vector<Point3> corners;
        for (const PanelPlacement& p : placed) corners.insert(corners.end(), p.corners.begin(), p.corners.end());
        return box_of(corners);
    }();
    EXPECT_LT(all.x1 - all.x0, 3.0 * (all.y1 - all.y0));
}

TEST(Panels, DrawingAuditsCleanInMetresWithOneColouredOutlineAndLabelPerType) {
    const TriangleGrouping g = mixed_types();
    testing::TempDir dir;
    const std::string path = dir.file("panels.dxf");
    save_drawing(panels_drawing(g), path);
    const testing::DxfCheck c = testing::run_dxf_check(path);
    if (c.ezdxf_missing) GTEST_SKIP() << "/usr/bin/python3 cannot import ezdxf";
    ASSERT_TRUE(c.read_error.empty()) << c.read_error;
    EXPECT_EQ(c.audit_errors, 0);
    EXPECT_EQ(c.audit_fixes, 0);
    for (const std::string& m : c.audit_messages) ADD_FAILURE() << "audit: " << m;
    EXPECT_EQ(c.header.at("$INSUNITS"), "6");
    EXPECT_EQ(c.header.at("$MEASUREMENT"), "1");
    const std::vector<Rgb> colors = generate_colors(g.groups.size());
    ASSERT_EQ(c.entities.size(), 2 * g.groups.size());
    ASSERT_EQ(c.layers.size(), g.groups.size() + 1);
    for (std::size_t i = 0; i < g.groups.size(); ++i) {
        const int t = static_cast<int>(i + 1);
        const auto& outline = c.entities[2 * i];
        const auto& label = c.entities[2 * i + 1];
        EXPECT_EQ(c.layers[i + 1], type_layer_name(t));
        EXPECT_EQ(outline.type, "LWPOLYLINE");
        EXPECT_TRUE(outline.closed);
        EXPECT_EQ(outline.points.size(), 3u);
        EXPECT_EQ(label.type, "TEXT");
        for (const auto* e : {&outline, &label}) {
            EXPECT_EQ(e->layer, type_layer_name(t));
            EXPECT_EQ(e->true_color, dxf_true_color(colors[i + 1]));
        }
        EXPECT_EQ(label.text, std::to_string(t) + " (" + std::to_string(g.group_stats.at(t).count) + " kom)");
    }
}

TEST(Panels, TypeWithoutATrueShapeIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const std::array<float, 3> lengths : {std::array<float, 3>{1, 1, nan}, std::array<float, 3>{0, 1, 1}}) {
        const TriangleGrouping g = grouping_of({{{1, 1, 1}, 2}, {lengths, 1}});
        try {
            lay_out_panels(g);
            ADD_FAILURE() << "laid out";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("tip 2"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace sarvel
