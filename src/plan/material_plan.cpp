#include "plan/material_plan.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "common/paths.h"

namespace sarvel {
namespace {

std::vector<CutPiece> strut_pieces(const StrutParts& struts) {
    std::vector<CutPiece> out;
    for (const StrutPart& p : struts.parts) out.push_back({p.name, p.cut_length * 1000.0, p.struts.size()});
    return out;
}

std::vector<NestShape> panel_shapes(const std::vector<PanelPart>& panels) {
    std::vector<NestShape> out;
    for (const PanelPart& p : panels) {
        NestShape s{p.name, {}, p.triangles.size()};
        for (const Point3& v : p.inset) s.outline.push_back({v.x * 1000.0, v.y * 1000.0});
        out.push_back(std::move(s));
    }
    return out;
}

std::size_t recommend(const std::vector<StockPlan>& stocks) {
    std::size_t best = stocks.size();
    for (std::size_t k = 0; k < stocks.size(); ++k) {
        if (!stocks[k].usable) continue;
        if (best == stocks.size() || stocks[k].waste_percent < stocks[best].waste_percent ||
            (stocks[k].waste_percent == stocks[best].waste_percent && stocks[k].boards < stocks[best].boards)) {
            best = k;
        }
    }
    if (best == stocks.size()) throw std::invalid_argument("--stock: nijedna daska nije dovoljno duga za najduži štap");
    return best;
}

double hundredths(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

PlanPaths plan_paths(const std::string& obj_path) {
    const std::string stem = extension_stem(obj_path);
    return {stem + "_plan.json", stem + "_nest.dxf", stem + "_knjiga.pdf"};
}

MaterialPlan make_material_plan(const WorkshopParts& parts, const PlanSettings& settings) {
    MaterialPlan plan;
    plan.kerf_mm = settings.kerf_mm;
    plan.pieces = strut_pieces(parts.struts);
    for (double stock : settings.stock_mm) plan.stocks.push_back(plan_stock(plan.pieces, stock, settings.kerf_mm));
    plan.recommended = recommend(plan.stocks);
    plan.shapes = panel_shapes(parts.panels);
    try {
        plan.nest = nest_shapes(plan.shapes, settings.sheet_width_mm, settings.sheet_height_mm, settings.gap_mm);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("--sheet: ") + e.what());
    }
    return plan;
}

std::string plan_json_text(const MaterialPlan& plan) {
    nlohmann::ordered_json boards = nlohmann::ordered_json::array();
    for (const StockPlan& s : plan.stocks) {
        nlohmann::ordered_json b;
        b["duzina_mm"] = s.stock_mm;
        if (s.usable) {
            b["broj"] = s.boards;
            b["otpad_procenat"] = hundredths(s.waste_percent);
            b["optimalno"] = s.optimal;
            b["procep"] = s.gap;
        } else {
            b["broj"] = nullptr;
            b["otpad_procenat"] = nullptr;
            b["optimalno"] = false;
            b["procep"] = nullptr;
        }
        boards.push_back(b);
    }
    nlohmann::ordered_json j;
    j["daske"] = boards;
    j["preporuka_mm"] = plan.stocks[plan.recommended].stock_mm;
    j["ploce"] = {{"sirina_mm", plan.nest.width_mm},
                  {"visina_mm", plan.nest.height_mm},
                  {"broj", plan.nest.sheets},
                  {"iskoriscenje_procenat", hundredths(plan.nest.utilisation_percent)}};
    j["rez_mm"] = plan.kerf_mm;
    return j.dump(2) + "\n";
}

double nest_sheet_x(const NestResult& nest, std::size_t sheet) {
    return static_cast<double>(sheet) * nest.width_mm * 1.1;
}

DxfDrawing nest_drawing(const MaterialPlan& plan) {
    DxfDrawing d = new_drawing();
    d.declare_millimetres = true;
    for (const char* layer : {"PLOCE", "DELOVI", "OZNAKE"}) add_layer(d, layer);
    const NestResult& nest = plan.nest;
    for (std::size_t s = 0; s < nest.sheets; ++s) {
        const double x = nest_sheet_x(nest, s);
        add_closed_polyline(modelspace(d), "PLOCE", 0x000000,
                            {{x, 0, 0}, {x + nest.width_mm, 0, 0}, {x + nest.width_mm, nest.height_mm, 0},
                             {x, nest.height_mm, 0}});
    }
    for (const NestedCopy& c : nest.copies) {
        const double x = nest_sheet_x(nest, c.sheet);
        std::vector<Point3> outline;
        Point3 centroid{0, 0, 0};
        for (const Point2& p : c.outline) {
            outline.push_back({x + p[0], p[1], 0});
            centroid = centroid + (1.0 / static_cast<double>(c.outline.size())) * Point3{x + p[0], p[1], 0};
        }
        add_closed_polyline(modelspace(d), "DELOVI", 0x0000FF, outline);
        add_text(modelspace(d), plan.shapes[c.shape].name, 20.0, "OZNAKE", centroid);
    }
    return d;
}

std::string whole_mm(double mm) { return std::to_string(std::llround(mm)); }

std::vector<std::string> board_lines(const MaterialPlan& plan, const StockPlan& stock) {
    std::vector<std::string> out;
    for (std::size_t b = 0; b < stock.board_list.size(); ++b) {
        std::string line = "daska " + std::to_string(b + 1) + " (" + whole_mm(stock.stock_mm) + " mm): ";
        const Board& board = stock.board_list[b];
        for (std::size_t k = 0; k < board.pieces.size(); ++k) {
            line += (k ? ", " : "") + plan.pieces[board.pieces[k]].name;
        }
        out.push_back(line + " — ostatak " + whole_mm(board.leftover_mm) + " mm");
    }
    return out;
}

}  // namespace sarvel
