#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "fabrication/pack.h"
#include "fabrication/parts.h"
#include "plan/material_plan.h"
#include "plan/nest_check.h"
#include "plan/plan_check.h"
#include "run/processing_run.h"
#include "run/result_in_memory.h"
#include "support/dxf_check.h"
#include "support/test_support.h"

namespace sarvel {
namespace {

// The workshop parts of a dome made with the form's defaults changed by a few
// fields (by their batch options), computed in memory as a run does.
WorkshopParts dome_parts(const std::map<std::string, std::string>& fields, const PartOptions& options) {
    FormSnapshot form = default_form();
    for (std::size_t f = 0; f < FORM_FIELD_COUNT; ++f) {
        if (const auto it = fields.find(FORM_FIELDS[f].option); it != fields.end()) form.texts[f] = it->second;
    }
    const RunResult r = compute_result_in_memory(form);
    const SurfaceResult& s = r.surface;
    const FabricationPack pack =
        build_fabrication_pack(s.merged.verts, s.edges, s.triangles, options.length_tol, options.angle_tol);
    return workshop_parts(s.merged.verts, s.triangles, pack, options);
}

struct DomeCase {
    const char* name;
    std::map<std::string, std::string> fields;
    PartOptions options;
};

// Hubs that take nothing off the struts: the boards hold the centre lengths,
// a few distinct lengths per kind.
ConnectorSystem no_setback() {
    ConnectorSystem system;
    system.kind = HubSystem::given;
    return system;
}

const std::vector<DomeCase>& dome_cases() {
    static const std::vector<DomeCase> cases = {
        {"defaults", {}, {0.001, 0.5, false, 0.0, no_setback()}},
        {"symmetric 14x14", {{"--cx", "0"}, {"--cy", "0"}, {"--n", "14"}, {"--segs", "14"}},
         {0.001, 0.5, false, 0.0, no_setback()}},
        {"16x16, lower, struts 40 mm wide",
         {{"--n", "16"}, {"--segs", "16"}, {"--cx", "1.5"}, {"--h", "4"}},
         {0.001, 0.5, false, 40.0, no_setback()}},
    };
    return cases;
}

// Separation of two convex polygons along their edge normals: negative when
// they overlap.
double separation(const std::vector<Point3>& a, const std::vector<Point3>& b) {
    double best = -1e300;
    for (const auto* poly : {&a, &b}) {
        for (std::size_t i = 0; i < poly->size(); ++i) {
            const Point3& p = (*poly)[i];
            const Point3& q = (*poly)[(i + 1) % poly->size()];
            const double nx = q.y - p.y, ny = p.x - q.x, len = std::hypot(nx, ny);
            double amin = 1e300, amax = -1e300, bmin = 1e300, bmax = -1e300;
            for (const Point3& v : a) amin = std::min(amin, (v.x * nx + v.y * ny) / len), amax = std::max(amax, (v.x * nx + v.y * ny) / len);
            for (const Point3& v : b) bmin = std::min(bmin, (v.x * nx + v.y * ny) / len), bmax = std::max(bmax, (v.x * nx + v.y * ny) / len);
            best = std::max(best, std::max(bmin - amax, amin - bmax));
        }
    }
    return best;
}

// Sheets needed with one part per row, rows stacked up the sheet, each part
// turned by a quarter when that makes its row lower: the simplest layout,
// which the nesting must never exceed.
std::size_t one_part_per_row_sheets(const MaterialPlan& plan, double gap) {
    const double width = plan.nest.width_mm - gap, height = plan.nest.height_mm - gap;
    std::size_t sheets = 1;
    double used = 0.0;
    for (const NestShape& s : plan.shapes) {
        double w_min = 1e300, w_max = -1e300, h_min = 1e300, h_max = -1e300;
        for (const Point2& p : s.outline) {
            w_min = std::min(w_min, p[0]), w_max = std::max(w_max, p[0]);
            h_min = std::min(h_min, p[1]), h_max = std::max(h_max, p[1]);
        }
        const double w = w_max - w_min, h = h_max - h_min;
        double row = 1e300;
        if (w <= width && h <= height) row = std::min(row, h);
        if (h <= width && w <= height) row = std::min(row, w);
        if (row == 1e300) return std::numeric_limits<std::size_t>::max();  // only a turned part fits
        for (std::size_t c = 0; c < s.count; ++c) {
            if (used + row + gap > plan.nest.height_mm) ++sheets, used = 0.0;
            used += row + gap;
        }
    }
    return sheets;
}

}  // namespace

// On three domes: every stock length's board count is the proven optimum,
// between the volume bound and first fit decreasing, and the recommendation
// takes the least total length of boards.
TEST(MaterialPlan, BoardsOfThreeDomesAreProvenOptimal) {
    for (const DomeCase& c : dome_cases()) {
        SCOPED_TRACE(c.name);
        const WorkshopParts parts = dome_parts(c.fields, c.options);
        const MaterialPlan plan = make_material_plan(parts, PlanSettings{});
        ASSERT_EQ(plan.pieces.size(), parts.struts.parts.size());
        for (const StockPlan& s : plan.stocks) testing::expect_sound_plan(plan.pieces, s.stock_mm, 3.0, s, 10.0);
        const StockPlan& best = plan.stocks[plan.recommended];
        for (const StockPlan& s : plan.stocks) {
            EXPECT_GE(static_cast<double>(s.boards) * s.stock_mm, static_cast<double>(best.boards) * best.stock_mm);
        }
        const std::vector<std::string> lines = board_lines(plan, plan.stocks[plan.recommended]);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().rfind("daska 1 (", 0), 0u) << lines.front();
        EXPECT_NE(lines.front().find(" mm): "), std::string::npos) << lines.front();
        EXPECT_NE(lines.front().find(" — rezovi "), std::string::npos) << lines.front();
        EXPECT_NE(lines.front().find(" mm, obrez 2 × 10 mm, ostatak "), std::string::npos) << lines.front();
    }
}

// The nesting read back from its drawing: one outline per copy, labelled with
// its part, inside a sheet frame, no two overlapping or closer than the gap;
// no more sheets than one part per row would take. The nesting itself keeps
// every copy whole, half the gap inside its sheet and the gap from the others.
TEST(MaterialPlan, NestingDrawingPlacesEveryCopyOnceInsideItsSheet) {
    for (const DomeCase& c : dome_cases()) {
        SCOPED_TRACE(c.name);
        const MaterialPlan plan = make_material_plan(dome_parts(c.fields, c.options), PlanSettings{});
        testing::expect_valid_nest(plan.shapes, plan.nest, 3.0);
        testing::TempDir dir;
        const std::string path = (dir.path() / "d_nest.dxf").string();
        save_drawing(nest_drawing(plan), path);
        const testing::DxfCheck check = testing::run_dxf_check(path);
        if (check.ezdxf_missing) GTEST_SKIP() << "ezdxf is not installed";
        ASSERT_TRUE(check.read_error.empty()) << check.read_error;
        EXPECT_EQ(check.audit_errors, 0);
        EXPECT_EQ(check.header.at("$INSUNITS"), "4");
        std::vector<std::vector<Point3>> frames, parts;
        std::map<std::string, std::size_t> labels;
        for (const auto& e : check.entities) {
            if (e.layer == "PLOCE") frames.push_back(e.points);
            if (e.layer == "DELOVI") parts.push_back(e.points);
            if (e.type == "TEXT") ++labels[e.text];
        }
        std::size_t copies = 0;
        for (const NestShape& s : plan.shapes) {
            EXPECT_EQ(labels[s.name], s.count) << s.name;
            copies += s.count;
        }
        ASSERT_EQ(parts.size(), copies);
        ASSERT_EQ(frames.size(), plan.nest.sheets);
        EXPECT_LE(plan.nest.sheets, one_part_per_row_sheets(plan, 3.0));
        std::vector<std::size_t> sheet_of(parts.size(), frames.size());
        for (std::size_t p = 0; p < parts.size(); ++p) {
            for (std::size_t f = 0; f < frames.size(); ++f) {
                const bool inside = std::all_of(parts[p].begin(), parts[p].end(), [&](const Point3& v) {
                    return v.x >= frames[f][0].x - 1e-6 && v.x <= frames[f][2].x + 1e-6 && v.y >= frames[f][0].y - 1e-6 &&
                           v.y <= frames[f][2].y + 1e-6;
                });
                if (inside) sheet_of[p] = f;
            }
            ASSERT_LT(sheet_of[p], frames.size()) << "copy " << p << " lies on no sheet";
        }
        for (std::size_t p = 0; p < parts.size(); ++p) {
            for (std::size_t q = p + 1; q < parts.size(); ++q) {
                if (sheet_of[p] == sheet_of[q]) {
                    EXPECT_GT(separation(parts[p], parts[q]), 0.0) << p << " " << q;
                }
            }
        }
        EXPECT_GT(plan.nest.utilisation_percent, 0.0);
        EXPECT_LE(plan.nest.utilisation_percent, 100.0);
    }
}

// The fin-plate hubs' setbacks differ at nearly every strut end, so the
// default dome's boards hold many distinct lengths: every plan stays valid,
// between the volume bound and first fit decreasing, with its gap stated.
// On 2400 mm boards every pattern is enumerated and the long struts (over
// half a board) leave the volume bound far behind: the relaxation's own
// bound proves the plan, lengths a hair apart sharing a class included.
TEST(MaterialPlan, BoardsOfTheFinPlateHubsCutLengthsAreValid) {
    const WorkshopParts parts = dome_parts({}, {});
    const MaterialPlan plan = make_material_plan(parts, PlanSettings{});
    ASSERT_EQ(plan.pieces.size(), parts.struts.parts.size());
    for (const StockPlan& s : plan.stocks) testing::expect_valid_plan(plan.pieces, s.stock_mm, 3.0, s, 10.0);
    const StockPlan& shortest = plan.stocks.front();
    ASSERT_EQ(shortest.stock_mm, 2400.0);
    double volume = 0.0;
    for (const CutPiece& p : plan.pieces) volume += (p.length_mm + 3.0) * static_cast<double>(p.count);
    const double volume_bound = std::ceil(volume / (2400.0 - 2 * 10.0 + 3.0));
    EXPECT_GT(static_cast<double>(shortest.lower_bound), volume_bound + 5);
    EXPECT_TRUE(shortest.optimal);
    EXPECT_EQ(shortest.gap, 0.0);
    EXPECT_EQ(shortest.boards, shortest.lower_bound);
}

// The defaults' 156 panels: placed largest first by area they take 46
// sheets, by their box's longer side 44, and the sheets of all the orders
// tried, recombined, at most 42 (as measured); every copy is placed once,
// whole and apart, and the stated lower bound is no higher.
TEST(MaterialPlan, PanelsOfTheDefaultsTakeAtMost42Sheets) {
    const MaterialPlan plan = make_material_plan(dome_parts({}, {}), PlanSettings{});
    EXPECT_LE(plan.nest.sheets, 42u);
    testing::expect_valid_nest(plan.shapes, plan.nest, 3.0);
    EXPECT_LE(plan.nest.lower_bound, plan.nest.sheets);
    std::size_t copies = 0;
    for (const NestShape& s : plan.shapes) copies += s.count;
    EXPECT_EQ(plan.nest.copies.size(), copies);
}

TEST(MaterialPlan, JsonHoldsExactlyThePlansKeys) {
    PlanSettings settings;
    settings.stock_mm = {500.0, 3000.0};  // 500 mm holds no strut of the defaults
    const MaterialPlan plan = make_material_plan(dome_parts({}, {0.001, 0.5, false, 0.0, no_setback()}), settings);
    const nlohmann::json j = nlohmann::json::parse(plan_json_text(plan));
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"daske", "obrez_mm", "ploce", "preporuka_mm", "rez_mm"}));
    EXPECT_EQ(j["obrez_mm"].get<double>(), 10.0);
    // The area bound is the parts' area over a sheet's; the stated lower bound is no less.
    double area = 0.0;
    for (const NestShape& s : plan.shapes) area += std::fabs(polygon_area(s.outline)) * static_cast<double>(s.count);
    EXPECT_NEAR(j["ploce"]["granica_povrsine"].get<double>(), area / (1220.0 * 2440.0), 1e-9);
    EXPECT_GE(static_cast<double>(j["ploce"]["donja_granica"].get<std::size_t>()),
              std::ceil(j["ploce"]["granica_povrsine"].get<double>() - 1e-9));
    EXPECT_LE(j["ploce"]["donja_granica"].get<std::size_t>(), plan.nest.sheets);
    EXPECT_EQ(j["daske"][1]["ukupno_mm"].get<double>(), 3000.0 * static_cast<double>(plan.stocks[1].boards));
    ASSERT_EQ(j["daske"].size(), 2u);
    EXPECT_TRUE(j["daske"][0]["broj"].is_null());
    EXPECT_FALSE(j["daske"][0]["optimalno"].get<bool>());
    EXPECT_EQ(j["daske"][1]["broj"].get<std::size_t>(), plan.stocks[1].boards);
    EXPECT_TRUE(j["daske"][1]["optimalno"].get<bool>());
    EXPECT_EQ(j["daske"][1]["procep"].get<double>(), 0.0);
    EXPECT_EQ(j["preporuka_mm"].get<double>(), 3000.0);
    EXPECT_EQ(j["ploce"]["broj"].get<std::size_t>(), plan.nest.sheets);
    EXPECT_EQ(j["ploce"]["sirina_mm"].get<double>(), 1220.0);
    EXPECT_EQ(j["rez_mm"].get<double>(), 3.0);
    settings.stock_mm = {500.0};
    EXPECT_THROW(make_material_plan(dome_parts({}, {}), settings), std::invalid_argument);
}

}  // namespace sarvel
