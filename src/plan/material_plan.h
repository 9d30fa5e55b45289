#pragma once
// The material plan of a dome's parts: boards for the struts (one plan per
// stock length, the one with least waste recommended) and sheets for the
// panels, with the plan's JSON and the nesting drawing.

#include <cstddef>
#include <functional>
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
    double trim_mm = 0.0;           // cut off each end of every board
    std::vector<CutPiece> pieces;   // the strut parts in part order, cut lengths in millimetres
    std::vector<StockPlan> stocks;  // one per stock length, in the order given
    std::size_t recommended = 0;    // into stocks: usable, least total length, then fewest boards, then first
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

// Takes the workshop parts and the settings; throws std::invalid_argument
// starting with the option at fault and a colon when the plan cannot be
// made, naming the numbers that decide: "--stock: " when no board length
// less its two trims holds the longest strut part (with the length a board
// needs), "--gap: " when a panel would fit a sheet but for the gap, "--sheet: "
// when a panel fits no sheet at any turn (with the sheet it needs). Quick:
// no board plan or nesting is made.
void check_plan_fits(const WorkshopParts& parts, const PlanSettings& settings);

// What the plan reports while it works: a line per step begun.
using PlanProgress = std::function<void(const std::string& line)>;

// Takes the workshop parts, the settings, a stop flag or none and a
// progress sink or none; gives the plan. Throws as check_plan_fits does,
// as plan_stock and nest_shapes do, and RunStopped when the flag is set.
MaterialPlan make_material_plan(const WorkshopParts& parts, const PlanSettings& settings,
                                const StopFlag* stop = nullptr, const PlanProgress& progress = {});

// The plan's figures as JSON: "daske" (per stock length "duzina_mm", "broj",
// "otpad_procenat", "optimalno", "procep", "ukupno_mm"; an unusable length has
// null figures and "optimalno" false), "preporuka_mm", "ploce" ("sirina_mm",
// "visina_mm", "broj", "iskoriscenje_procenat", "granica_povrsine" (parts'
// area over a sheet's), "donja_granica" (sheet_lower_bound)), "rez_mm" and
// "obrez_mm".
std::string plan_json_text(const MaterialPlan& plan);

// The nesting in millimetres ($INSUNITS 4): per sheet, side by side along x
// with a sheet's width / 10 between them, a closed frame on layer "PLOCE"
// and every placed outline on layer "DELOVI" with its part's name at its
// centroid on layer "OZNAKE".
DxfDrawing nest_drawing(const MaterialPlan& plan);

// The x of sheet k's corner in the nesting drawing.
double nest_sheet_x(const NestResult& nest, std::size_t sheet);

// Lines listing a stock plan's boards, each with what makes up its length:
// "daska 1 (3000 mm): A1, A1, C2 — rezovi 2 × 3 mm, obrez 2 × 10 mm, ostatak 312 mm".
std::vector<std::string> board_lines(const MaterialPlan& plan, const StockPlan& stock);

// A length in millimetres rounded to a whole number, as text.
std::string whole_mm(double mm);

// A length in millimetres to a tenth, without ".0": "3", "2.5".
std::string decimal_mm(double mm);

}  // namespace sarvel
