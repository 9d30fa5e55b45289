/*
 * Draws the cutting plan for the recommended board length and the layout of panels on sheets. Both
 * scale millimetres of material to millimetres of paper so that a board or sheet fits its space,
 * and both start further pages as they go. The cutting plan follows each board's piece indices
 * into plan.pieces, while the nesting finds a sheet's panels by scanning the copies for its index.
 * The plan itself is only read.
 */
#include <QPolygonF>

#include "book/book_pages.h"
#include "fabrication/fixed_decimals.h"

namespace sarvel::book {
namespace {

// One board as a bar: its pieces in turn, each with its kerf, and the
// leftover shaded; its line of text under it.
void draw_board(Canvas& canvas, const MaterialPlan& plan, const StockPlan& stock, const Board& board,
                const QString& line, double y) {
    QPainter& p = *canvas.painter;
    const double left = PAGE_MARGIN_MM, width = canvas.paper_mm.width() - 2 * PAGE_MARGIN_MM, height = 5.0;
    // A full stock length fills the width between the margins, so boards of one stock share a
    // scale. A 4000 mm board on 180 mm of paper gives 0.045, and a 1000 mm piece is then 45 mm
    // wide.
    const double scale = width / stock.stock_mm;
    double x = left;
    p.setPen(pen_mm(Qt::black, 0.15));
    for (std::size_t i : board.pieces) {
        const double w = plan.pieces[i].length_mm * scale;
        p.setBrush(QColor(222, 196, 150));
        p.drawRect(QRectF(x, y, w, height));
        // Narrow pieces go unnamed because the text would not fit: at a scale of 0.045 a 170 mm
        // piece is only 7.65 mm wide.
        if (w > 8.0) text_in_box(canvas, QRectF(x, y, w, height), QString::fromStdString(plan.pieces[i].name), 6.5,
                                 Qt::AlignCenter);
        // The kerf is added after each piece, the last one too, and shows as a gap between the
        // filled bars.
        x += (plan.pieces[i].length_mm + plan.kerf_mm) * scale;
    }
    p.setBrush(QBrush(QColor(170, 170, 170), Qt::BDiagPattern));
    p.drawRect(QRectF(x, y, left + width - x, height));
    p.setBrush(Qt::NoBrush);
    // The outline of the whole board goes on last with no brush, so it frames the pieces without
    // covering them.
    p.drawRect(QRectF(left, y, width, height));
    text_at(canvas, {left, y + height + 2.6}, line, 7.5);
}

}  // namespace

void draw_cutting_plan(Canvas& canvas, const BookContent& content) {
    const MaterialPlan& plan = content.material.plan;
    const QString title = QStringLiteral("Plan sečenja dasaka");
    double y = begin_page(canvas, title);
    // The range test must come first, since it guards the index in the second test; it also
    // catches an empty list of stocks. The page has already begun, so the reader finds a message
    // instead of a missing chapter.
    if (plan.recommended >= plan.stocks.size() || !plan.stocks[plan.recommended].usable) {
        text_at(canvas, {PAGE_MARGIN_MM, y + 3}, QStringLiteral("Nema dužine daske koja prima sve štapove."), 10);
        return;
    }
    const StockPlan& stock = plan.stocks[plan.recommended];
    text_at(canvas, {PAGE_MARGIN_MM, y + 3},
            QStringLiteral("Daske od ") + whole(stock.stock_mm) + QStringLiteral(" mm: ") +
                QString::number(stock.boards) + QStringLiteral(" kom., otpad ") + fixed(stock.waste_percent, 1) +
                QStringLiteral(" %, rez ") + fixed(plan.kerf_mm, 1) + QStringLiteral(" mm") +
                (stock.optimal ? QStringLiteral(" (dokazano najmanji broj dasaka)")
                               : QStringLiteral(" (procep do donje granice ") + fixed(100.0 * stock.gap, 1) +
                                     QStringLiteral(" %)")),
            9.5, Qt::AlignLeft, true);
    y += 9.0;
    const std::vector<std::string> lines = board_lines(plan, stock);
    const double step = 11.0, bottom = canvas.paper_mm.height() - PAGE_MARGIN_MM - 5.0;
    for (std::size_t b = 0; b < stock.board_list.size(); ++b) {
        // Tested before drawing, so a board's bar and its line of text stay on the same page.
        if (y + step > bottom) y = begin_page(canvas, title);
        // A board without a matching line is still drawn, with empty text under it.
        draw_board(canvas, plan, stock, stock.board_list[b], b < lines.size() ? QString::fromStdString(lines[b]) : QString(),
                   y);
        y += step;
    }
}

void draw_nesting(Canvas& canvas, const BookContent& content) {
    const NestResult& nest = content.material.plan.nest;
    const std::vector<NestShape>& shapes = content.material.plan.shapes;
    const QString title = QStringLiteral("Raspored panela na pločama");
    const double top_gap = 14.0, width = canvas.paper_mm.width() - 2 * PAGE_MARGIN_MM;
    // Upright and square sheets go two to a page side by side; sheets wider than high get a page
    // each.
    const int per_page = nest.width_mm <= nest.height_mm ? 2 : 1;
    QPainter& p = *canvas.painter;
    double y = 0.0;
    for (std::size_t sheet = 0; sheet < nest.sheets; ++sheet) {
        const int slot = static_cast<int>(sheet % static_cast<std::size_t>(per_page));
        // Only the first slot begins a page; the second reuses y, so both sheets start at the same
        // height.
        if (slot == 0) y = begin_page(canvas, title);
        // Two boxes share the width less a 10 mm gap: 180 mm gives (180 - 10) / 2 = 85 mm each.
        const double box_w = (width - 10.0 * (per_page - 1)) / per_page;
        const double box_h = canvas.paper_mm.height() - PAGE_MARGIN_MM - 10.0 - y - top_gap;
        // The smaller ratio keeps the proportions and fits both ways. A 1250 x 2500 sheet in a box
        // of 85 x 200 takes min(0.068, 0.08) = 0.068.
        const double scale = std::min(box_w / nest.width_mm, box_h / nest.height_mm);
        const QPointF corner(PAGE_MARGIN_MM + slot * (box_w + 10.0), y + top_gap);
        text_at(canvas, {corner.x(), y + 5}, QStringLiteral("Ploča ") + QString::number(sheet + 1) +
                                                 QStringLiteral(" (") + whole(nest.width_mm) + QStringLiteral("x") +
                                                 whole(nest.height_mm) + QStringLiteral(" mm)"), 9, Qt::AlignLeft, true);
        p.setPen(pen_mm(Qt::black, 0.3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(corner, QSizeF(nest.width_mm * scale, nest.height_mm * scale)));
        for (const NestedCopy& copy : nest.copies) {
            if (copy.sheet != sheet) continue;
            QPolygonF polygon;
            double cx = 0.0, cy = 0.0;
            for (const Point2& q : copy.outline) {
                // The sheet's y runs up; the page's down.
                const QPointF at(corner.x() + q[0] * scale, corner.y() + (nest.height_mm - q[1]) * scale);
                polygon << at;
                // Sums up the mean of the corners in page coordinates, which is where the panel's
                // name goes.
                cx += at.x() / static_cast<double>(copy.outline.size());
                cy += at.y() / static_cast<double>(copy.outline.size());
            }
            p.setPen(pen_mm(QColor(40, 40, 40), 0.15));
            p.setBrush(QColor(225, 235, 245));
            p.drawPolygon(polygon);
            if (copy.shape < shapes.size()) {
                text_at(canvas, {cx, cy}, QString::fromStdString(shapes[copy.shape].name), 5.5, Qt::AlignHCenter);
            }
        }
    }
}

}  // namespace sarvel::book
