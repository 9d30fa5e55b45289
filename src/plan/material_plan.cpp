/*
 * Turns the workshop's struts and panels, given in metres, into a plan in millimetres, and renders
 * that plan as JSON, a DXF drawing and text lines. Sizes are checked before anything is planned,
 * so a strut or panel that cannot fit stops the run with a message naming the option to change.
 * Boards are then planned once per stock length, one length is recommended, and the panels are
 * nested on sheets. Boards and nested copies refer to pieces and shapes by index, so the lists
 * stored in the plan must keep their order. The rendering functions only read the finished plan.
 */
#include "plan/material_plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "common/paths.h"

namespace sarvel {
namespace {

// A cut of 1.25 m becomes 1250 mm, and the count is the number of struts sharing the part. A part
// without struts would give count 0, which plan_stock refuses.
std::vector<CutPiece> strut_pieces(const StrutParts& struts) {
    std::vector<CutPiece> out;
    for (const StrutPart& p : struts.parts) out.push_back({p.name, p.cut_length * 1000.0, p.struts.size()});
    return out;
}

std::vector<NestShape> panel_shapes(const std::vector<PanelPart>& panels) {
    std::vector<NestShape> out;
    for (const PanelPart& p : panels) {
        NestShape s{p.name, {}, p.triangles.size()};
        // Only x and y are kept, so the outline has true size only when the inset lies flat in the
        // xy plane.
        for (const Point3& v : p.inset) s.outline.push_back({v.x * 1000.0, v.y * 1000.0});
        out.push_back(std::move(s));
    }
    return out;
}

double total_length(const StockPlan& s) { return static_cast<double>(s.boards) * s.stock_mm; }

// Least total length bought wins, then fewest boards: 10 boards of 6000 mm beat 15 of 4000 mm,
// both 60000 mm. On a full tie the earlier stock stays. The list's size stands for "none yet".
std::size_t recommend(const std::vector<StockPlan>& stocks) {
    std::size_t best = stocks.size();
    for (std::size_t k = 0; k < stocks.size(); ++k) {
        // An unusable stock has 0 boards and so a total of 0 mm; without this skip it would win.
        if (!stocks[k].usable) continue;
        // The test for "none yet" must come first, as stocks[best] would be out of range.
        if (best == stocks.size() || total_length(stocks[k]) < total_length(stocks[best]) ||
            (total_length(stocks[k]) == total_length(stocks[best]) && stocks[k].boards < stocks[best].boards)) {
            best = k;
        }
    }
    if (best == stocks.size()) throw std::invalid_argument("--stock: nijedna daska nije dovoljno duga za najduži štap");
    return best;
}

// A panel's sides in whole millimetres: "2012 × 1990 × 1204 mm".
std::string sides_text(const NestShape& s) {
    std::string out;
    for (std::size_t i = 0; i < s.outline.size(); ++i) {
        const Point2& a = s.outline[i];
        const Point2& b = s.outline[(i + 1) % s.outline.size()];
        out += (i ? " × " : "") + whole_mm(std::hypot(b[0] - a[0], b[1] - a[1]));
    }
    return out + " mm";
}

// Compares only the longest strut with the longest board; shorter boards may still prove unusable
// and are passed over by recommend. The kerf is absent because plan_stock adds it to both the
// piece and the capacity, where it cancels. With a 6000 mm board and 10 mm trim, a strut may be
// 5980 mm.
void check_boards(const std::vector<CutPiece>& pieces, const PlanSettings& settings) {
    if (pieces.empty()) return;
    const CutPiece* longest = &pieces.front();
    for (const CutPiece& p : pieces) {
        if (p.length_mm > longest->length_mm) longest = &p;
    }
    const double stock = *std::max_element(settings.stock_mm.begin(), settings.stock_mm.end());
    if (longest->length_mm <= stock - 2.0 * settings.trim_mm + 1e-9) return;
    throw std::invalid_argument("--stock: najduži štap " + longest->name + " je " + whole_mm(longest->length_mm) +
                                " mm, a najduža daska " + whole_mm(stock) + " mm posle obreza 2 × " +
                                whole_mm(settings.trim_mm) + " mm daje " + whole_mm(stock - 2.0 * settings.trim_mm) +
                                " mm; potrebna je daska od bar " +
                                whole_mm(std::ceil(longest->length_mm + 2.0 * settings.trim_mm)) + " mm");
}

void check_sheet(const std::vector<NestShape>& shapes, const PlanSettings& settings) {
    const double w = settings.sheet_width_mm, h = settings.sheet_height_mm, gap = settings.gap_mm;
    const Point2 room = part_room(w, h, gap);
    const Point2 bare = part_room(w, h, 0.0);
    for (const NestShape& s : shapes) {
        if (s.count == 0 || fitting_turn(s.outline, room[0], room[1])) continue;
        const std::string sheet = whole_mm(w) + "x" + whole_mm(h) + " mm";
        // A second try without the gap tells which option is to blame: if the panel fits now, the
        // gap is; otherwise the sheet is too small.
        if (fitting_turn(s.outline, bare[0], bare[1])) {
            throw std::invalid_argument("--gap: panel " + s.name + " (" + sides_text(s) + ") staje na ploču " + sheet +
                                        " tek bez razmaka od " + whole_mm(gap) + " mm");
        }
        const Point2 box = smallest_box(s.outline);
        // The box's second side goes along the sheet's longer side, so the advised sheet keeps the
        // orientation of the one given.
        const bool upright = h > w;
        // Rounded up, since whole_mm could round down to a sheet that is too small. The 0.01
        // pushes an exact sum to the next millimetre: 1245 + 5 gives 1251.
        const double need_w = std::ceil((upright ? box[0] : box[1]) + gap + 0.01);
        const double need_h = std::ceil((upright ? box[1] : box[0]) + gap + 0.01);
        throw std::invalid_argument("--sheet: panel " + s.name + " (" + sides_text(s) + ") ne staje na ploču " + sheet +
                                    " ni pod jednim uglom; potrebna je ploča od bar " + whole_mm(need_w) + "x" +
                                    whole_mm(need_h) + " mm");
    }
}

double hundredths(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

PlanPaths plan_paths(const std::string& obj_path) {
    const std::string stem = extension_stem(obj_path);
    return {stem + "_plan.json", stem + "_nest.dxf", stem + "_knjiga.pdf"};
}

// Boards are checked first, so when both fail only the board message is thrown.
void check_plan_fits(const WorkshopParts& parts, const PlanSettings& settings) {
    check_boards(strut_pieces(parts.struts), settings);
    check_sheet(panel_shapes(parts.panels), settings);
}

MaterialPlan make_material_plan(const WorkshopParts& parts, const PlanSettings& settings, const StopFlag* stop,
                                const PlanProgress& progress) {
    check_plan_fits(parts, settings);
    MaterialPlan plan;
    plan.kerf_mm = settings.kerf_mm;
    plan.trim_mm = settings.trim_mm;
    plan.pieces = strut_pieces(parts.struts);
    for (double stock : settings.stock_mm) {
        if (progress) progress("⏳ Plan dasaka od " + whole_mm(stock) + " mm...");
        plan.stocks.push_back(plan_stock(plan.pieces, stock, settings.kerf_mm, settings.trim_mm, stop));
    }
    // Throws when no stock is usable, before any time goes into nesting.
    plan.recommended = recommend(plan.stocks);
    plan.shapes = panel_shapes(parts.panels);
    if (progress) progress("⏳ Raspored ploča...");
    try {
        plan.nest =
            nest_shapes(plan.shapes, settings.sheet_width_mm, settings.sheet_height_mm, settings.gap_mm, stop);
    } catch (const std::invalid_argument& e) {
        // The checks above name their option themselves; a refusal from nest_shapes gets its
        // option's name here.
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
            // A fraction, not a percentage, and written unrounded: 20 boards against a bound of 19
            // give 0.05.
            b["procep"] = s.gap;
            b["ukupno_mm"] = total_length(s);
        } else {
            // Null keeps a reader from taking the 0 boards of an unusable stock for a result.
            b["broj"] = nullptr;
            b["otpad_procenat"] = nullptr;
            b["optimalno"] = false;
            b["procep"] = nullptr;
            b["ukupno_mm"] = nullptr;
        }
        boards.push_back(b);
    }
    nlohmann::ordered_json j;
    j["daske"] = boards;
    j["preporuka_mm"] = plan.stocks[plan.recommended].stock_mm;
    j["ploce"] = {{"sirina_mm", plan.nest.width_mm},
                  {"visina_mm", plan.nest.height_mm},
                  {"broj", plan.nest.sheets},
                  {"iskoriscenje_procenat", hundredths(plan.nest.utilisation_percent)},
                  {"granica_povrsine", plan.nest.area_bound},
                  {"donja_granica", plan.nest.lower_bound}};
    j["rez_mm"] = plan.kerf_mm;
    j["obrez_mm"] = plan.trim_mm;
    return j.dump(2) + "\n";
}

// Sheets stand in a row with a tenth of a width between them: at 2500 mm wide, the second starts
// at 2750. Sheet frames and parts both use this shift, so they stay aligned.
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
            // The mean of the corners, built up one share at a time; for a triangle this is its
            // centre of area.
            centroid = centroid + (1.0 / static_cast<double>(c.outline.size())) * Point3{x + p[0], p[1], 0};
        }
        add_closed_polyline(modelspace(d), "DELOVI", 0x0000FF, outline);
        add_text(modelspace(d), plan.shapes[c.shape].name, 20.0, "OZNAKE", centroid);
    }
    return d;
}

std::string whole_mm(double mm) {
    // Beyond what a 64-bit whole number holds, the shortest digits of the value.
    if (!(std::fabs(mm) < 9e18)) {
        // The negated test above also sends NaN here, which llround cannot convert. The shortest
        // form of a double takes at most 24 characters, so the buffer suffices.
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, mm).ptr;
        return std::string(buffer, end);
    }
    return std::to_string(std::llround(mm));
}

// Rounds to tenths first, then drops a zero decimal: 3.2 gives "3.2", while 2.96 becomes 30 tenths
// and gives "3".
std::string decimal_mm(double mm) {
    const double tenths = std::round(mm * 10.0);
    if (std::fmod(tenths, 10.0) == 0.0) return whole_mm(mm);
    return whole_mm(std::trunc(tenths / 10.0)) + "." + std::to_string(std::llabs(std::llround(std::fmod(tenths, 10.0))));
}

// The stock must belong to this plan, as its boards index plan.pieces.
std::vector<std::string> board_lines(const MaterialPlan& plan, const StockPlan& stock) {
    std::vector<std::string> out;
    for (std::size_t b = 0; b < stock.board_list.size(); ++b) {
        std::string line = "daska " + std::to_string(b + 1) + " (" + whole_mm(stock.stock_mm) + " mm): ";
        const Board& board = stock.board_list[b];
        for (std::size_t k = 0; k < board.pieces.size(); ++k) {
            line += (k ? ", " : "") + plan.pieces[board.pieces[k]].name;
        }
        // Kerfs lie between pieces, matching leftover_mm: three 1900 mm pieces on a 6000 mm board
        // with 3 mm kerf and 10 mm trim leave 6000 - 5700 - 6 - 20 = 274 mm. The empty case avoids
        // wrapping below zero.
        const std::size_t kerfs = board.pieces.empty() ? 0 : board.pieces.size() - 1;
        out.push_back(line + " — rezovi " + std::to_string(kerfs) + " × " + decimal_mm(plan.kerf_mm) + " mm, obrez 2 × " +
                      decimal_mm(plan.trim_mm) + " mm, ostatak " + whole_mm(board.leftover_mm) + " mm");
    }
    return out;
}

}  // namespace sarvel
