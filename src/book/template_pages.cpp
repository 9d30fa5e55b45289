#include <QPolygonF>

#include "book/book_pages.h"
#include "book/template_tiling.h"
#include "fabrication/fixed_decimals.h"

namespace sarvel::book {
namespace {

constexpr double EDGE_MM = 10.0;      // from the paper's edge to the tile
constexpr double BAND_MM = 112.0;     // under the tile: the test square and the page's marks
constexpr double OVERLAP_MM = 10.0;   // shared by neighbouring tiles
constexpr double SQUARE_MM = 100.0;   // the test square's side


QPolygonF polygon_of(const std::vector<Point2>& outline) {
    QPolygonF polygon;
    for (const Point2& p : outline) polygon << QPointF(p[0], p[1]);
    return polygon;
}

std::vector<Point2> millimetres(const std::array<Point3, 3>& outline) {
    std::vector<Point2> points;
    for (const Point3& p : outline) points.push_back({1000.0 * p.x, 1000.0 * p.y});
    return points;
}

// The part on its canvas, moved so the tile's corner sits at the tile's place
// on the paper and clipped to the tile: the node-centre outline dashed, the
// cut outline solid, the name and count, and each edge's strut part and bevel.
void draw_part_in_tile(Canvas& canvas, const TemplateCanvas& part_canvas, const PanelPart& part,
                       const StrutParts& struts, const Point2& origin, const QRectF& tile) {
    QPainter& p = *canvas.painter;
    p.save();
    p.setClipRect(tile);
    p.translate(tile.left() - origin[0], tile.top() - origin[1]);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen_mm(QColor(120, 120, 120), 0.2, Qt::DashLine));
    p.drawPolygon(polygon_of(part_canvas.centre));
    p.setPen(pen_mm(Qt::black, 0.35));
    p.drawPolygon(polygon_of(part_canvas.cut));
    p.restore();
    const QPointF shift(tile.left() - origin[0], tile.top() - origin[1]);
    const auto inside = [&](const QPointF& at) { return tile.adjusted(5, 5, -5, -5).contains(at); };
    const QPointF label = QPointF(part_canvas.label[0], part_canvas.label[1]) + shift;
    if (inside(label)) {
        text_at(canvas, label, QString::fromStdString(part.name) + QStringLiteral(" ×") +
                                   QString::number(part.triangles.size()), 16, Qt::AlignHCenter, true);
    }
    const std::vector<Point2>& cut = part_canvas.cut;
    for (std::size_t k = 0; k < cut.size() && k < 3; ++k) {
        const Point2& a = cut[k];
        const Point2& b = cut[(k + 1) % cut.size()];
        // A little inside the edge's middle, toward the label.
        QPointF mid((a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
        mid += (QPointF(part_canvas.label[0], part_canvas.label[1]) - mid) * 0.12;
        mid += shift;
        if (!inside(mid) || part.strut_part[k] >= struts.parts.size()) continue;
        text_at(canvas, mid, QString::fromStdString(struts.parts[part.strut_part[k]].name) + QStringLiteral(" · ") +
                                 fixed(part.bevel[k], 1) + QStringLiteral("°"), 8, Qt::AlignHCenter);
    }
}

// Crosses where the tile's edges and the overlaps' inner edges meet: a
// neighbouring page has its own crosses on the same points of the part, so
// laying them on each other aligns the pages. The overlaps' inner edges dotted.
void draw_alignment_marks(Canvas& canvas, const QRectF& tile) {
    QPainter& p = *canvas.painter;
    const double xs[] = {tile.left(), tile.left() + OVERLAP_MM, tile.right() - OVERLAP_MM, tile.right()};
    const double ys[] = {tile.top(), tile.top() + OVERLAP_MM, tile.bottom() - OVERLAP_MM, tile.bottom()};
    p.setPen(pen_mm(Qt::black, 0.2));
    for (int i : {0, 1, 2, 3}) {
        for (int j : {0, 1, 2, 3}) {
            p.drawLine(QPointF(xs[i] - 3, ys[j]), QPointF(xs[i] + 3, ys[j]));
            p.drawLine(QPointF(xs[i], ys[j] - 3), QPointF(xs[i], ys[j] + 3));
        }
    }
    p.setPen(pen_mm(QColor(160, 160, 160), 0.15, Qt::DotLine));
    p.drawRect(QRectF(QPointF(xs[1], ys[1]), QPointF(xs[2], ys[2])));
    p.setPen(pen_mm(QColor(90, 90, 90), 0.2));
    p.drawRect(tile);
}

// Under the tile: the 100 mm test square, the page's row and column, and a
// small map of the part's tiles with this one filled.
void draw_template_band(Canvas& canvas, const PanelPart& part, const TileGrid& grid, std::size_t row, std::size_t col) {
    QPainter& p = *canvas.painter;
    const double top = canvas.paper_mm.height() - EDGE_MM - BAND_MM + 6.0;
    const QRectF square(EDGE_MM, top, SQUARE_MM, SQUARE_MM);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen_mm(Qt::black, 0.3));
    p.drawRect(square);
    text_in_box(canvas, square, QStringLiteral("100 mm"), 14, Qt::AlignCenter, true);
    const double x = square.right() + 6.0;
    text_at(canvas, {x, top + 5}, QString::fromStdString(part.name) + QStringLiteral(" ×") +
                                      QString::number(part.triangles.size()), 14, Qt::AlignLeft, true);
    text_at(canvas, {x + 30, top + 5}, QStringLiteral("red %1 · kol. %2").arg(row + 1).arg(col + 1), 14, Qt::AlignLeft, true);
    const QStringList notes = {QStringLiteral("red %1 od %2, kolona %3 od %4").arg(row + 1).arg(grid.rows).arg(col + 1).arg(grid.cols),
                               QStringLiteral("Štampati u razmeri 100 %;"), QStringLiteral("kvadrat mora imati 100 mm."),
                               QStringLiteral("Preklop 10 mm: krstići susednih"), QStringLiteral("strana leže jedan na drugom."),
                               QStringLiteral("Puna linija: sečenje; isprekidana:"), QStringLiteral("ivica kroz centre čvorova.")};
    for (int i = 0; i < notes.size(); ++i) text_at(canvas, {x, top + 12 + 4.2 * i}, notes[i], 8);
    const double cell = std::min(4.0, std::min(60.0 / static_cast<double>(grid.cols), 40.0 / static_cast<double>(grid.rows)));
    for (std::size_t r = 0; r < grid.rows; ++r) {
        for (std::size_t c = 0; c < grid.cols; ++c) {
            p.setPen(pen_mm(QColor(120, 120, 120), 0.1));
            p.setBrush(r == row && c == col ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
            p.drawRect(QRectF(x + static_cast<double>(c) * cell, top + 46 + static_cast<double>(r) * cell, cell, cell));
        }
    }
}

}  // namespace

void draw_templates(Canvas& canvas, const BookContent& content) {
    const WorkshopParts& parts = content.material.parts;
    const double tile_w = canvas.paper_mm.width() - 2 * EDGE_MM;
    const double tile_h = canvas.paper_mm.height() - 2 * EDGE_MM - BAND_MM;
    for (const PanelPart& part : parts.panels) {
        const TemplateCanvas part_canvas = template_canvas(millimetres(part.inset), millimetres(part.outline), 15.0);
        const TileGrid grid = tile_grid(part_canvas.width, part_canvas.height, tile_w, tile_h, OVERLAP_MM);
        for (const auto& [row, col] : inked_tiles(part_canvas, grid)) {
            begin_page(canvas);
            const QRectF tile(EDGE_MM, EDGE_MM, tile_w, tile_h);
            draw_part_in_tile(canvas, part_canvas, part, parts.struts, tile_origin(grid, row, col), tile);
            draw_alignment_marks(canvas, tile);
            draw_template_band(canvas, part, grid, row, col);
        }
    }
}

}  // namespace sarvel::book
