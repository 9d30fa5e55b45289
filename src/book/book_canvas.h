#pragma once
// The page the book is drawn on: a QPainter on a QPdfWriter whose units are
// millimetres from the paper's top left corner, with text set in points
// whatever the scale, and the page breaks of text that runs over pages.

#include <QColor>
#include <QPainter>
#include <QPdfWriter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

#include "common/stop.h"

namespace sarvel::book {

inline constexpr double PAGE_MARGIN_MM = 15.0;

// A chapter of the book and the page it starts on (from 1).
struct Chapter {
    QString title;
    int page = 0;
};

// The writer and its painter; dots_per_mm is the writer's resolution.
struct Canvas {
    QPdfWriter* writer = nullptr;
    QPainter* painter = nullptr;
    QSizeF paper_mm;           // width and height of the paper
    double dots_per_mm = 1.0;
    int pages = 0;             // the number of the last page begun
    const StopFlag* stop = nullptr;  // looked at as each page begins
    QString chapter;                 // printed at the foot of each page
    bool chapter_opened = false;     // whether the chapter has its first page yet
    std::vector<Chapter> chapters;   // those that have pages, in order
};

// Names the chapter the following pages belong to; it enters the chapter
// list with the first of them.
void begin_chapter(Canvas& canvas, const QString& title);

// Begins a page (the first page is the one the painter opened with), with
// its title at the top when one is given, in bold, and at its foot the
// chapter's title and the page's number. Gives the height in millimetres
// where the page's content starts. Throws RunStopped when the stop flag is set.
double begin_page(Canvas& canvas, const QString& title = QString());

// Draws text in a box given in millimetres, size in points, with Qt's
// alignment flags; bold when asked. Text that does not fit is not clipped.
void text_in_box(Canvas& canvas, const QRectF& box_mm, const QString& text, double points, int flags,
                 bool bold = false);

// Draws text with its left end (or centre or right end, by the flags'
// horizontal alignment) at the baseline's middle height at point_mm.
void text_at(Canvas& canvas, const QPointF& point_mm, const QString& text, double points,
             int flags = Qt::AlignLeft, bool bold = false);

// A pen of a width in millimetres.
QPen pen_mm(const QColor& colour, double width_mm, Qt::PenStyle style = Qt::SolidLine);

// Rows of a table of text that continue on a new page (with the same title
// and the column heads again) when the page is full.
struct Table {
    QString title;
    std::vector<double> columns_mm;  // the left edge of each column, from the page margin
    std::vector<QString> heads;
    double points = 8.5;
};

// Draws the table's rows under y_mm (updated to below the last row), starting
// a new page when a row would run past the bottom margin.
void draw_table(Canvas& canvas, double& y_mm, const Table& table, const std::vector<std::vector<QString>>& rows);

// The height of one row of text of the given size, millimetres.
double line_height_mm(double points);

// A number with the given decimals, as the workshop table writes it
// (fixed_text), and a length in whole millimetres (whole_mm), as page text.
QString fixed(double value, int decimals);
QString whole(double mm);

}  // namespace sarvel::book
