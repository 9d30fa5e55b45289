/*
 * Sets text, tables and page breaks on a painter whose units are millimetres, while fonts are
 * sized in the writer's dots. Text goes from text_at, which turns a point into a box, through
 * text_in_box to in_dots, which undoes the painter's scale while the text is drawn. The shared
 * Canvas carries the page count and the current chapter: begin_chapter just names it, and the next
 * begin_page records it with its page number. draw_table calls begin_page itself when rows run out
 * of room.
 */
#include "book/book_canvas.h"

#include <QFont>
#include <QPen>

#include "fabrication/fixed_decimals.h"
#include "plan/material_plan.h"

namespace sarvel::book {
namespace {

QFont font_of(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Runs draw with the painter in the writer's own dots, origin at point_mm, so
// that fonts keep their point sizes.
template <class Draw>
void in_dots(Canvas& canvas, const QPointF& point_mm, const Draw& draw) {
    QPainter& p = *canvas.painter;
    p.save();
    p.translate(point_mm);
    // The translation above is in millimetres, so it has to come before this scale, which cancels
    // the painter's own dots_per_mm.
    p.scale(1.0 / canvas.dots_per_mm, 1.0 / canvas.dots_per_mm);
    draw(p);
    p.restore();
}

}  // namespace

// A point is 25.4 / 72 mm and a line is 1.35 times the type size: 10 points give 3.53 * 1.35,
// about 4.76 mm.
double line_height_mm(double points) { return points * 25.4 / 72.0 * 1.35; }

void begin_chapter(Canvas& canvas, const QString& title) {
    canvas.chapter = title;
    canvas.chapter_opened = false;
}

double begin_page(Canvas& canvas, const QString& title) {
    // The stop is looked at before anything changes, so a stopped run neither adds a page nor
    // counts one.
    check_stop(canvas.stop);
    // The painter already stands on the first page; a new page at count 0 would leave a blank one
    // in front.
    if (canvas.pages > 0) canvas.writer->newPage();
    ++canvas.pages;
    // The count is already raised, so the chapter gets this page's number; its later pages find
    // chapter_opened set and add nothing.
    if (!canvas.chapter_opened && !canvas.chapter.isEmpty()) canvas.chapters.push_back({canvas.chapter, canvas.pages});
    canvas.chapter_opened = true;
    const QString foot = canvas.chapter.isEmpty() ? QString() : canvas.chapter + QStringLiteral("  ·  ");
    text_at(canvas, {canvas.paper_mm.width() - PAGE_MARGIN_MM, canvas.paper_mm.height() - 8.0},
            foot + QString::number(canvas.pages), 8, Qt::AlignRight);
    if (title.isEmpty()) return PAGE_MARGIN_MM;
    text_at(canvas, {PAGE_MARGIN_MM, PAGE_MARGIN_MM + 4.0}, title, 15, Qt::AlignLeft, true);
    return PAGE_MARGIN_MM + 12.0;
}

void text_in_box(Canvas& canvas, const QRectF& box_mm, const QString& text, double points, int flags, bool bold) {
    const double k = canvas.dots_per_mm;
    in_dots(canvas, box_mm.topLeft(), [&](QPainter& p) {
        p.setFont(font_of(points, bold));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, box_mm.width() * k, box_mm.height() * k), flags, text);
    });
}

void text_at(Canvas& canvas, const QPointF& point_mm, const QString& text, double points, int flags, bool bold) {
    // A box 400 mm wide and one line high around the point, aligned as asked.
    const double width = 400.0, height = line_height_mm(points);
    // Right aligned at x = 195, the box runs from -205 to 195, so the text ends at the point.
    double left = point_mm.x();
    if (flags & Qt::AlignHCenter) left -= width / 2;
    if (flags & Qt::AlignRight) left -= width;
    text_in_box(canvas, QRectF(left, point_mm.y() - height / 2, width, height), text, points,
                (flags & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, bold);
}

QPen pen_mm(const QColor& colour, double width_mm, Qt::PenStyle style) {
    QPen pen(colour, width_mm, style, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

void draw_table(Canvas& canvas, double& y_mm, const Table& table, const std::vector<std::vector<QString>>& rows) {
    const double row_h = line_height_mm(table.points);
    const double bottom = canvas.paper_mm.height() - PAGE_MARGIN_MM - 5.0;
    const auto heads = [&] {
        for (std::size_t c = 0; c < table.heads.size() && c < table.columns_mm.size(); ++c) {
            text_at(canvas, {PAGE_MARGIN_MM + table.columns_mm[c], y_mm + row_h / 2}, table.heads[c], table.points,
                    Qt::AlignLeft, true);
        }
        y_mm += row_h;
        canvas.painter->setPen(pen_mm(Qt::black, 0.2));
        canvas.painter->drawLine(QPointF(PAGE_MARGIN_MM, y_mm), QPointF(canvas.paper_mm.width() - PAGE_MARGIN_MM, y_mm));
        y_mm += 0.8;
    };
    // Room for three rows is asked for, so that the heads do not stand alone at the foot of a
    // page.
    if (y_mm + 3 * row_h > bottom) y_mm = begin_page(canvas, table.title);
    heads();
    for (const std::vector<QString>& row : rows) {
        if (y_mm + row_h > bottom) {
            y_mm = begin_page(canvas, table.title);
            heads();
        }
        for (std::size_t c = 0; c < row.size() && c < table.columns_mm.size(); ++c) {
            text_at(canvas, {PAGE_MARGIN_MM + table.columns_mm[c], y_mm + row_h / 2}, row[c], table.points);
        }
        y_mm += row_h;
    }
    // Leaves one empty row under the table, without a check against the bottom, so y_mm may end
    // below it.
    y_mm += row_h;
}

QString fixed(double value, int decimals) { return QString::fromStdString(fixed_text(value, decimals)); }

QString whole(double mm) { return QString::fromStdString(whole_mm(mm)); }

}  // namespace sarvel::book
