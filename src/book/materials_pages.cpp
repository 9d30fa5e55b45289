/*
 * Lays out the book's list of materials as tables of struts, board lengths, hubs, panels and
 * things to buy. The row helpers turn workshop data into ready text, one vector of cells per row,
 * and draw_materials pairs them with column positions and headings for draw_table. The same y goes
 * through every table, so the order of the calls is the order on paper. Cells are matched to
 * headings by position alone, so a column added in a helper must be added in draw_materials too.
 */
#include "book/book_pages.h"
#include "fabrication/fixed_decimals.h"

#include <algorithm>
#include <utility>

namespace sarvel::book {
namespace {

const QString TITLE = QStringLiteral("Spisak materijala");

// Lengths are held in metres and printed in millimetres, so a length of 1.2345 becomes 1234.5. The
// bends are printed as stored, under headings in degrees. The count is the number of struts that
// share this part.
std::vector<std::vector<QString>> strut_rows(const WorkshopParts& parts) {
    std::vector<std::vector<QString>> rows;
    for (const StrutPart& s : parts.struts.parts) {
        rows.push_back({QString::fromStdString(s.name), QString::number(s.struts.size()), fixed(1000.0 * s.length, 1),
                        fixed(1000.0 * s.cut_length, 1), fixed(s.bend[0], 1), fixed(s.bend[1], 1)});
    }
    return rows;
}

// Gives one row per stock length in the plan's order, so the index i can be compared with
// plan.recommended. If that index lies past the end, no row carries the mark.
std::vector<std::vector<QString>> board_rows(const MaterialPlan& plan) {
    std::vector<std::vector<QString>> rows;
    for (std::size_t i = 0; i < plan.stocks.size(); ++i) {
        const StockPlan& s = plan.stocks[i];
        const QString mark = i == plan.recommended ? QStringLiteral("preporuka") : QString();
        // An unusable length keeps its row, with dashes for the count and waste and the reason in
        // the plan column. It still needs all five cells to stay in line with the headings.
        if (!s.usable) {
            rows.push_back({whole(s.stock_mm), QStringLiteral("—"), QStringLiteral("—"),
                            QStringLiteral("kraća od najdužeg dela"), mark});
            continue;
        }
        // waste_percent is already a percentage, while gap is a fraction and is multiplied here: a
        // gap of 0.034 prints as 3.4 percent. The gap is shown only when the board count is not
        // proved least.
        rows.push_back({whole(s.stock_mm), QString::number(s.boards), fixed(s.waste_percent, 1) + QStringLiteral(" %"),
                        s.optimal ? QStringLiteral("dokazano najmanje")
                                  : QStringLiteral("procep ") + fixed(100.0 * s.gap, 1) + QStringLiteral(" %"),
                        mark});
    }
    return rows;
}

// Sides are converted from metres to millimetres; bevels are printed as stored. Both triples keep
// their index order inside a single cell, so that order is all that tells the reader which value
// is which.
std::vector<std::vector<QString>> panel_rows(const WorkshopParts& parts) {
    std::vector<std::vector<QString>> rows;
    for (const PanelPart& p : parts.panels) {
        rows.push_back({QString::fromStdString(p.name), QString::number(p.triangles.size()),
                        fixed(1000.0 * p.sides[0], 1) + QStringLiteral(" · ") + fixed(1000.0 * p.sides[1], 1) +
                            QStringLiteral(" · ") + fixed(1000.0 * p.sides[2], 1),
                        fixed(p.bevel[0], 1) + QStringLiteral(" · ") + fixed(p.bevel[1], 1) + QStringLiteral(" · ") +
                            fixed(p.bevel[2], 1)});
    }
    return rows;
}

// What the connector system needs bought besides the struts and panels.
std::vector<std::vector<QString>> fastener_rows(const BookMaterial& material) {
    const Fasteners& f = material.fasteners;
    std::vector<std::vector<QString>> rows;
    // Dowels and bolts are tested separately, so either, both or neither can add rows. The steel
    // plates are listed only together with dowels.
    if (f.dowels > 0) {
        // The number per strut end is a whole division: 96 dowels over 24 ends gives 4. The lower
        // bound of 1 on the divisor keeps zero strut ends from dividing by zero.
        rows.push_back({QStringLiteral("Trnovi Ø") + fixed(f.dowel_diameter, 0) + QStringLiteral(" × ") +
                            fixed(f.dowel_length, 0) + QStringLiteral(" mm"),
                        QString::number(f.dowels) + QStringLiteral(" kom. (") + QString::number(f.strut_ends) +
                            QStringLiteral(" krajeva štapova × ") +
                            QString::number(f.dowels / std::max<std::size_t>(1, f.strut_ends)) + QStringLiteral(")")});
        rows.push_back({QStringLiteral("Limovi ") + fixed(material.system.plate.fin_thickness, 0) +
                            QStringLiteral(" mm, S235"),
                        QString::number(f.fin_plates) + QStringLiteral(" kom., ") + fixed(f.steel_mass, 1) +
                            QStringLiteral(" kg (mere na listovima čvorova)")});
    }
    if (f.bolts > 0) {
        rows.push_back({QStringLiteral("Zavrtnji M") + fixed(f.bolt_diameter, 0) + QStringLiteral(" × ") +
                            fixed(f.bolt_length, 0) + QStringLiteral(" mm sa navrtkom"),
                        QString::number(f.bolts) + QStringLiteral(" kom. (jedan po kraju štapa)")});
    }
    // With neither dowels nor bolts, one row still tells the buyer that the connectors follow the
    // user's own hub.
    if (rows.empty()) {
        rows.push_back({QStringLiteral("Spojnice čvorova"), QStringLiteral("po sopstvenom čvoru (zadato odstupanje)")});
    }
    return rows;
}

}  // namespace

void draw_materials(Canvas& canvas, const BookContent& content) {
    const WorkshopParts& parts = content.material.parts;
    const MaterialPlan& plan = content.material.plan;
    double y = begin_page(canvas, TITLE);
    // Six column positions, six headings and the six cells from strut_rows belong together.
    draw_table(canvas, y,
               {TITLE, {0, 20, 40, 85, 125, 150},
                {QStringLiteral("Štap"), QStringLiteral("Broj"), QStringLiteral("Između centara (mm)"),
                 QStringLiteral("Sečenje (mm)"), QStringLiteral("Kraj 1 (°)"), QStringLiteral("Kraj 2 (°)")}},
               strut_rows(parts));
    draw_table(canvas, y,
               {TITLE, {0, 30, 55, 80, 130},
                {QStringLiteral("Daske (mm)"), QStringLiteral("Komada"), QStringLiteral("Otpad"),
                 QStringLiteral("Plan"), QString()}},
               board_rows(plan));
    std::vector<std::vector<QString>> hubs;
    for (const HubPart& h : parts.hubs) {
        hubs.push_back({QString::fromStdString(h.name), QString::number(h.valence), QString::number(h.count)});
    }
    draw_table(canvas, y,
               {TITLE, {0, 30, 60}, {QStringLiteral("Čvor"), QStringLiteral("Krakova"), QStringLiteral("Komada")}},
               hubs);
    draw_table(canvas, y,
               {TITLE, {0, 20, 40, 115},
                {QStringLiteral("Panel"), QStringLiteral("Broj"), QStringLiteral("Stranice (mm)"),
                 QStringLiteral("Kosine ivica (°)")}},
               panel_rows(parts));
    // The sheets come first in the purchase table, so it has a row whatever fastener_rows returns.
    const NestResult& nest = plan.nest;
    std::vector<std::vector<QString>> buy{
        {QStringLiteral("Ploče ") + whole(nest.width_mm) + QStringLiteral("x") + whole(nest.height_mm) +
             QStringLiteral(" mm"),
         QString::number(nest.sheets) + QStringLiteral(" kom., iskorišćenost ") + fixed(nest.utilisation_percent, 1) +
             QStringLiteral(" %")}};
    // The vector returned by fastener_rows lives until the loop ends and is used nowhere else, so
    // its rows can be moved out instead of copied.
    for (std::vector<QString>& row : fastener_rows(content.material)) buy.push_back(std::move(row));
    draw_table(canvas, y, {TITLE, {0, 75}, {QStringLiteral("Za kupovinu"), QString()}}, buy);
}

}  // namespace sarvel::book
