#pragma once
// A run's book content for the book's tests: the defaults' dome computed
// once, its parts, and a material plan laid out here by simple rules (first
// fit decreasing boards, one panel per row on the sheets) so the pages can be
// checked apart from the plan's solvers.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>
#include <memory>
#include <string>

#include "plan/nesting.h"
#include "run/book_stage.h"
#include "run/design_file.h"
#include "run/processing_run.h"
#include "support/test_support.h"

namespace sarvel::testing {

// The boards of a first-fit-decreasing cut, as a stock plan.
inline StockPlan first_fit_plan(const std::vector<CutPiece>& pieces, double stock, double kerf) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < pieces.size(); ++i) order.insert(order.end(), pieces[i].count, i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return pieces[a].length_mm > pieces[b].length_mm; });
    StockPlan plan;
    plan.stock_mm = stock;
    plan.usable = true;
    double cut = 0.0;
    for (std::size_t i : order) {
        const double w = pieces[i].length_mm + kerf;
        cut += pieces[i].length_mm;
        auto it = std::find_if(plan.board_list.begin(), plan.board_list.end(),
                               [&](const Board& b) { return b.leftover_mm >= w; });
        if (it == plan.board_list.end()) it = plan.board_list.insert(plan.board_list.end(), Board{{}, stock});
        it->pieces.push_back(i);
        it->leftover_mm -= w;
    }
    plan.boards = plan.board_list.size();
    plan.waste_percent = 100.0 * (plan.boards * stock - cut) / (plan.boards * stock);
    plan.lower_bound = plan.boards;
    plan.optimal = true;
    return plan;
}

// Every copy in a column of its own bounding box (turned a quarter when
// wider than the sheet), sheet after sheet.
inline NestResult rows_nest(const std::vector<NestShape>& shapes, double width, double height, double gap) {
    NestResult nest{width, height, 1, 0.0, {}};
    double y = gap, area = 0.0;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Point2& p : shapes[s].outline) {
            x0 = std::min(x0, p[0]);
            x1 = std::max(x1, p[0]);
        }
        std::vector<Point2> outline = shapes[s].outline;
        if (x1 - x0 + 2 * gap > width) {
            for (Point2& p : outline) p = {p[1], -p[0]};
        }
        x0 = 1e300;
        for (const Point2& p : outline) {
            x0 = std::min(x0, p[0]);
            y0 = std::min(y0, p[1]);
            y1 = std::max(y1, p[1]);
        }
        for (std::size_t c = 0; c < shapes[s].count; ++c) {
            if (y + (y1 - y0) + gap > height) {
                ++nest.sheets;
                y = gap;
            }
            NestedCopy copy{s, nest.sheets - 1, {}};
            for (const Point2& p : outline) copy.outline.push_back({p[0] - x0 + gap, p[1] - y0 + y});
            y += (y1 - y0) + gap;
            area += std::fabs(polygon_area(shapes[s].outline));
            nest.copies.push_back(std::move(copy));
        }
    }
    nest.utilisation_percent = 100.0 * area / (nest.sheets * width * height);
    return nest;
}

// What a book is made of, owned.
struct BookParts {
    FormSnapshot form = default_form();
    RunResult run;
    std::string design;
    BookMaterial material;
};

// Runs the form (in a folder of its own) without the book and builds the
// book's material from it with the simple plan.
inline std::unique_ptr<BookParts> book_parts(FormSnapshot form) {
    auto parts = std::make_unique<BookParts>();
    parts->form = form;
    TempDir dir;
    ScopedCwd cwd(dir.path());
    FormSnapshot plain = form;
    plain.extras.book = false;
    std::string last;
    EXPECT_TRUE(run_processing(plain, [&](const std::string& l) { last = l; }, &parts->run)) << last;
    RunParameters p = parse_form(form);
    parts->run.params = p;
    parts->design = design_text(form);
    BookMaterial& m = parts->material;
    const SurfaceResult& s = parts->run.surface;
    m.pack = build_fabrication_pack(s.merged.verts, s.edges, s.triangles, p.length_tol, p.angle_tol);
    m.parts = workshop_parts(s.merged.verts, s.triangles, m.pack,
                             {p.length_tol, p.angle_tol, p.one_sided, p.strut_width, p.hub_offset});
    m.summary = summarize_fabrication(m.pack, parts->run.analysis.grouping, p.z_cut, p.length_tol, p.angle_tol);
    MaterialPlan& plan = m.plan;
    plan.kerf_mm = p.plan_settings.kerf_mm;
    for (const StrutPart& sp : m.parts.struts.parts) plan.pieces.push_back({sp.name, 1000.0 * sp.cut_length, sp.struts.size()});
    for (double stock : p.plan_settings.stock_mm) plan.stocks.push_back(first_fit_plan(plan.pieces, stock, plan.kerf_mm));
    for (const PanelPart& pp : m.parts.panels) {
        NestShape shape{pp.name, {}, pp.triangles.size()};
        for (const Point3& q : pp.inset) shape.outline.push_back({1000.0 * q.x, 1000.0 * q.y});
        plan.shapes.push_back(shape);
    }
    plan.nest = rows_nest(plan.shapes, p.plan_settings.sheet_width_mm, p.plan_settings.sheet_height_mm,
                          p.plan_settings.gap_mm);
    return parts;
}

inline BookContent content_of(const BookParts& parts) {
    return {parts.run.params, parts.design, parts.run.surface, parts.run.analysis, parts.material,
            parts.run.structure ? &*parts.run.structure : nullptr};
}

// The Qt application the painter needs, made once per test program.
inline void ensure_gui_application() {
    static int argc = 1;
    static char name[] = "book_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

}  // namespace sarvel::testing
