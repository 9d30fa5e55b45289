#pragma once
// The material plan of a dome's parts: boards for the struts (one plan per
// stock length, the one with least waste recommended) and sheets for the
// panels, with the plan's JSON and the nesting drawing.

#include <cstddef>
#include <string>
#include <vector>

#include "fabrication/parts.h"
#include "formats/dxf.h"
#include "plan/cutting_stock.h"
#include "plan/nesting.h"
#include "plan/plan_options.h"

namespace sarvel {

struct MaterialPlan {
    double kerf_mm = 0.0;
    std::vector<CutPiece> pieces;   // the strut parts in part order, cut lengths in millimetres
    std::vector<StockPlan> stocks;  // one per stock length, in the order given
    std::size_t recommended = 0;    // into stocks: usable, least waste, then fewest boards, then first
    std::vector<NestShape> shapes;  // the panel parts' inset outlines, millimetres
    NestResult nest;
};

// Output paths beside the OBJ file.
struct PlanPaths {
    std::string plan_json;  // stem + "_plan.json"
    std::string nest_dxf;   // stem + "_nest.dxf"
    std::string book_pdf;   // stem + "_knjiga.pdf"
};

// Takes the OBJ path; gives the paths.
PlanPaths plan_paths(const std::string& obj_path);

// Takes the workshop parts and the settings; gives the plan. Throws
// std::invalid_argument starting "--stock: " when no board length holds the
// longest strut part with its kerf, "--sheet: " when a panel fits no sheet,
// and as plan_stock and nest_shapes do.
MaterialPlan make_material_plan(const WorkshopParts& parts, const PlanSettings& settings);

// The plan's figures as JSON: "daske" (per stock length "duzina_mm", "broj",
// "otpad_procenat", "optimalno", "procep"; an unusable length has null
// figures and "optimalno" false), "preporuka_mm", "ploce" ("sirina_mm",
// "visina_mm", "broj", "iskoriscenje_procenat") and "rez_mm".
std::string plan_json_text(const MaterialPlan& plan);

// The nesting in millimetres ($INSUNITS 4): per sheet, side by side along x
// with a sheet's width / 10 between them, a closed frame on layer "PLOCE"
// and every placed outline on layer "DELOVI" with its part's name at its
// centroid on layer "OZNAKE".
DxfDrawing nest_drawing(const MaterialPlan& plan);

// The x of sheet k's corner in the nesting drawing.
double nest_sheet_x(const NestResult& nest, std::size_t sheet);

// Lines listing a stock plan's boards: "daska 1 (3000 mm): A1, A1, C2 — ostatak 312 mm".
std::vector<std::string> board_lines(const MaterialPlan& plan, const StockPlan& stock);

// A length in millimetres rounded to a whole number, as text.
std::string whole_mm(double mm);

}  // namespace sarvel
