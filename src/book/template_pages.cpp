/*
 * Gives each panel part either full-size paper templates spread over pages or a page of dimensions
 * to mark it by. draw_templates decides from the setting and from how many tiles would carry ink.
 * For templates, the tiling functions place both outlines on one canvas and split it, and the
 * helpers draw the part, the alignment marks and the band below for one tile at a time. For
 * dimensions, sides and angles are computed from the same two outlines and shown as a table,
 * marking steps and a scaled sketch. Templates are only shifted, never scaled, so a millimetre of
 * part stays a millimetre of page.
 */
#include <QLineF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "book/book_pages.h"
#include "book/template_tiling.h"
#include "fabrication/fixed_decimals.h"

namespace sarvel::book {
namespace {

constexpr double EDGE_MM = 10.0;      // from the paper's edge to the tile
// Holds the test square with 6 mm above and below it: 6 + 100 + 6 = 112.
constexpr double BAND_MM = 112.0;     // under the tile: the test square and the page's marks
constexpr double OVERLAP_MM = 10.0;   // shared by neighbouring tiles
constexpr double SQUARE_MM = 100.0;   // the test square's side


// Takes the coordinates as they are, so the points must already be in millimetres with y running
// down the page.
QPolygonF polygon_of(const std::vector<Point2>& outline) {
    QPolygonF polygon;
    for (const Point2& p : outline) polygon << QPointF(p[0], p[1]);
    return polygon;
}

// Converts metres to millimetres and drops z, so the outline is read as lying in its own x-y
// plane. The y axis still runs up here.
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
    // Brings the canvas point origin to the tile's top left corner. On paper 210 mm wide the
    // second column starts at canvas x = 180, so a point at x = 200 prints 10 + 200 - 180 = 30 mm
    // from the paper's edge.
    p.translate(tile.left() - origin[0], tile.top() - origin[1]);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen_mm(QColor(120, 120, 120), 0.2, Qt::DashLine));
    p.drawPolygon(polygon_of(part_canvas.centre));
    p.setPen(pen_mm(Qt::black, 0.35));
    p.drawPolygon(polygon_of(part_canvas.cut));
    // Ends both the clip and the shift. The labels below are placed in page coordinates, so they
    // add the shift themselves.
    p.restore();
    const QPointF shift(tile.left() - origin[0], tile.top() - origin[1]);
    // Text is drawn only if its anchor is at least 5 mm inside the tile. The overlap is twice
    // that, so a point near a seam qualifies on at least one of the two pages: with columns
    // starting at 0 and 180, x = 183 belongs to the first and x = 187 to the second.
    const auto inside = [&](const QPointF& at) { return tile.adjusted(5, 5, -5, -5).contains(at); };
    const QPointF label = QPointF(part_canvas.label[0], part_canvas.label[1]) + shift;
    if (inside(label)) {
        text_at(canvas, label, QString::fromStdString(part.name) + QStringLiteral(" ×") +
                                   QString::number(part.triangles.size()), 16, Qt::AlignHCenter, true);
    }
    const std::vector<Point2>& cut = part_canvas.cut;
    // Edge k runs from corner k to the next, and the same k picks its strut and bevel, so the
    // outline must keep the order of those arrays.
    for (std::size_t k = 0; k < cut.size() && k < 3; ++k) {
        const Point2& a = cut[k];
        const Point2& b = cut[(k + 1) % cut.size()];
        // A little inside the edge's middle, toward the label.
        QPointF mid((a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
        // Moves the point 12 percent of the way to the label: a midpoint 100 mm away shifts by 12
        // mm. This must happen before the shift is added, while both points are in canvas
        // coordinates.
        mid += (QPointF(part_canvas.label[0], part_canvas.label[1]) - mid) * 0.12;
        mid += shift;
        // An index past the strut list means that there is no strut to name, and the edge then
        // goes without its bevel text as well.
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
    // The last two positions on one tile are the first two on its right or lower neighbour. With
    // tiles 190 mm wide, the first has marks at canvas x = 180 and 190, and the second starts at
    // 180 with its inner line at 190.
    const double xs[] = {tile.left(), tile.left() + OVERLAP_MM, tile.right() - OVERLAP_MM, tile.right()};
    const double ys[] = {tile.top(), tile.top() + OVERLAP_MM, tile.bottom() - OVERLAP_MM, tile.bottom()};
    p.setPen(pen_mm(Qt::black, 0.2));
    // Each arm reaches 3 mm from its point, so the outer crosses extend past the tile into the 10
    // mm paper edge.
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
    // Measured up from the bottom of the paper, so the band keeps its place whatever the tile's
    // height.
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
    // Cells are 4 mm at most and shrink so that the map stays within 60 x 40 mm. Twenty columns
    // and three rows give min(4, 3, 13.3) = 3 mm.
    const double cell = std::min(4.0, std::min(60.0 / static_cast<double>(grid.cols), 40.0 / static_cast<double>(grid.rows)));
    for (std::size_t r = 0; r < grid.rows; ++r) {
        for (std::size_t c = 0; c < grid.cols; ++c) {
            p.setPen(pen_mm(QColor(120, 120, 120), 0.1));
            p.setBrush(r == row && c == col ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
            p.drawRect(QRectF(x + static_cast<double>(c) * cell, top + 46 + static_cast<double>(r) * cell, cell, cell));
        }
    }
}

// A triangle's corners, side lengths and angles, from its outline in
// millimetres: side k runs from corner k to corner k + 1, angle k is at
// corner k.
struct Triangle {
    std::array<Point2, 3> corner{};
    std::array<double, 3> side{}, angle{};
};

// Reads the first three points without checking, so the outline must have at least three.
Triangle triangle_of(const std::vector<Point2>& v) {
    Triangle t;
    for (std::size_t k = 0; k < 3; ++k) t.corner[k] = v[k];
    for (std::size_t k = 0; k < 3; ++k) {
        const Point2& a = v[k];
        const Point2& b = v[(k + 1) % 3];
        t.side[k] = std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    for (std::size_t k = 0; k < 3; ++k) {
        const Point2& o = v[k];
        const Point2& a = v[(k + 1) % 3];
        const Point2& b = v[(k + 2) % 3];
        const double ax = a[0] - o[0], ay = a[1] - o[1], bx = b[0] - o[0], by = b[1] - o[1];
        // The absolute cross product makes the angle run from 0 to 180 degrees whichever way the
        // corners go round. Using atan2 also avoids the loss of precision that an arc cosine has
        // near 0 and 180.
        t.angle[k] = std::atan2(std::fabs(ax * by - ay * bx), ax * bx + ay * by) * 180.0 / 3.14159265358979323846;
    }
    return t;
}

const QString CORNER_NAMES[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

// The scale's denominator: the least of 1, 2, 5, 10, 20, 25, 50, 100, ...
// that brings the size (millimetres of part per millimetre of room) to 1 or less.
int scale_for(double size) {
    for (int decade = 1; decade < 100000000; decade *= 10) {
        for (int step : {10, 20, 25, 50}) {
            // Steps are held in tenths to stay in whole numbers, so the first decade gives 1, 2
            // and 5. There 25 would mean 2.5, which whole division would cut to 2.
            if (decade == 1 && step == 25) continue;
            const int d = step * decade / 10;
            // The first denominator that fits is the smallest, because they are tried in rising
            // order: a size of 5.3 passes over 1, 2 and 5 and returns 10.
            if (d > 0 && size / d <= 1.0) return d;
        }
    }
    return 100000000;
}

// The cut outline at a scale in a box: corners named, sides labelled.
void draw_at_scale(Canvas& canvas, const Triangle& t, const QRectF& box) {
    double lo_x = 1e300, hi_x = -1e300, lo_y = 1e300, hi_y = -1e300;
    for (const Point2& p : t.corner) {
        lo_x = std::min(lo_x, p[0]), hi_x = std::max(hi_x, p[0]);
        lo_y = std::min(lo_y, p[1]), hi_y = std::max(hi_y, p[1]);
    }
    // Taking the larger of the two ratios makes the triangle fit both the width and the height of
    // the box.
    const int denominator = scale_for(std::max((hi_x - lo_x) / box.width(), (hi_y - lo_y) / box.height()));
    const double k = 1.0 / denominator;
    // The page position of the bounding box's lower left corner, chosen so that the triangle sits
    // in the middle of the box. The lambda below negates y, because these corners have y running
    // up.
    const QPointF origin(box.center().x() - (hi_x - lo_x) * k / 2, box.center().y() + (hi_y - lo_y) * k / 2);
    const auto at = [&](const Point2& p) { return origin + QPointF((p[0] - lo_x) * k, -(p[1] - lo_y) * k); };
    QPolygonF polygon;
    for (const Point2& p : t.corner) polygon << at(p);
    QPainter& painter = *canvas.painter;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen_mm(Qt::black, 0.35));
    painter.drawPolygon(polygon);
    const QPointF centre = (polygon[0] + polygon[1] + polygon[2]) / 3.0;
    for (std::size_t c = 0; c < 3; ++c) {
        // Sets the corner's name 4 mm beyond it, on the line from the centre. The lower bound of 1
        // keeps a very small drawing from dividing by a length near zero.
        const QPointF out = polygon[static_cast<int>(c)] + (polygon[static_cast<int>(c)] - centre) * (4.0 / std::max(1.0, QLineF(centre, polygon[static_cast<int>(c)]).length()));
        text_at(canvas, out, CORNER_NAMES[c], 10, Qt::AlignHCenter, true);
    }
    text_at(canvas, {box.left(), box.bottom() + 4.0}, QStringLiteral("Razmera 1:") + QString::number(denominator), 8);
}

// A part's page of dimensions: what to mark it by without a template.
void draw_dimensions_page(Canvas& canvas, const PanelPart& part, const StrutParts& struts) {
    const QString title = QStringLiteral("Panel ") + QString::fromStdString(part.name) + QStringLiteral(" ×") +
                          QString::number(part.triangles.size()) + QStringLiteral(" · obeležavanje po merama");
    double y = begin_page(canvas, title);
    // The inset is the line to cut along, and the outline runs through the node centres. The table
    // shows the sides of both, but the angles, marking steps and sketch use the cut triangle.
    const Triangle cut = triangle_of(millimetres(part.inset));
    const Triangle centre = triangle_of(millimetres(part.outline));
    const double width = canvas.paper_mm.width() - 2 * PAGE_MARGIN_MM;
    const QString side_names[] = {QStringLiteral("AB"), QStringLiteral("BC"), QStringLiteral("CA")};
    std::vector<std::vector<QString>> rows;
    for (std::size_t k = 0; k < 3; ++k) {
        // An edge whose strut index is out of range keeps its row, with an empty strut cell.
        const QString strut =
            part.strut_part[k] < struts.parts.size() ? QString::fromStdString(struts.parts[part.strut_part[k]].name) : QString();
        rows.push_back({side_names[k], fixed(cut.side[k], 1), fixed(centre.side[k], 1), strut, fixed(part.bevel[k], 1),
                        CORNER_NAMES[k], fixed(cut.angle[k], 1)});
    }
    draw_table(canvas, y,
               {title, {0, 20, 47, 82, 98, 124, 140},
                {QStringLiteral("Stranica"), QStringLiteral("Sečenje (mm)"), QStringLiteral("Kroz čvorove (mm)"),
                 QStringLiteral("Štap"), QStringLiteral("Kosina (°)"), QStringLiteral("Ugao"), QStringLiteral("(°)")},
                9},
               rows);
    // Where C lies seen from A along AB: along and square to it.
    const Point2 a = cut.corner[0], b = cut.corner[1], c = cut.corner[2];
    // The unit vector along AB; A and B must differ, since it divides by their distance. The dot
    // product with it gives the distance along AB, and the cross product the distance square to
    // it. For A (0, 0), B (400, 0) and C (100, 300) these are 100 and 300.
    const double ux = (b[0] - a[0]) / cut.side[0], uy = (b[1] - a[1]) / cut.side[0];
    const double along = (c[0] - a[0]) * ux + (c[1] - a[1]) * uy;
    const double across = std::fabs((c[1] - a[1]) * ux - (c[0] - a[0]) * uy);
    y += 4.0;
    // Side k starts at corner k, so side 2 is CA and side 1 is BC, the two arc radii.
    const QString steps[] = {
        QStringLiteral("1. Povuci pravu liniju duž ivice ploče i na njoj odmeri AB = %1 mm; obeleži A i B.").arg(fixed(cut.side[0], 1)),
        QStringLiteral("2. Šipkom sa dva šiljka (trammel) ili trakom zakačenom u A opiši luk poluprečnika CA = %1 mm,").arg(fixed(cut.side[2], 1)),
        QStringLiteral("    zatim iz B luk poluprečnika BC = %1 mm; presek lukova na strani crteža je C.").arg(fixed(cut.side[1], 1)),
        QStringLiteral("3. Proveri: C je %1 mm od A duž AB i %2 mm upravno na AB; ugao kod A je %3°.")
            .arg(fixed(along, 1), fixed(across, 1), fixed(cut.angle[0], 1)),
        QStringLiteral("4. Spoji A, B i C, seci po linijama; ivice uz štapove seci pod kosinom iz tabele."),
        QStringLiteral("Mere su do 0,1 mm i 0,1°; spoljno lice ploče je gore, A–B–C idu suprotno kazaljci sata."),
    };
    for (const QString& line : steps) {
        text_at(canvas, {PAGE_MARGIN_MM, y}, line, 8.5);
        y += line_height_mm(8.5) + 0.6;
    }
    const double bottom = canvas.paper_mm.height() - PAGE_MARGIN_MM - 8.0;
    // The box ends 6 mm above bottom, which leaves room for the scale text that draw_at_scale
    // writes 4 mm below it.
    draw_at_scale(canvas, cut, QRectF(PAGE_MARGIN_MM + 10.0, y + 10.0, width - 20.0, bottom - y - 16.0));
}

}  // namespace

void draw_templates(Canvas& canvas, const BookContent& content) {
    const WorkshopParts& parts = content.material.parts;
    const Templates choice = content.params.plan_settings.templates;
    const double tile_w = canvas.paper_mm.width() - 2 * EDGE_MM;
    // Paper of 210 x 297 mm leaves a tile of 190 x 165 mm once the edges and the band are taken
    // off.
    const double tile_h = canvas.paper_mm.height() - 2 * EDGE_MM - BAND_MM;
    for (const PanelPart& part : parts.panels) {
        // The cut outline goes first because the label is placed at its centroid. The 15 mm margin
        // keeps the outlines off the outer edges of the tiles.
        const TemplateCanvas part_canvas = template_canvas(millimetres(part.inset), millimetres(part.outline), 15.0);
        const TileGrid grid = tile_grid(part_canvas.width, part_canvas.height, tile_w, tile_h, OVERLAP_MM);
        const std::vector<std::array<std::size_t, 2>> tiles = inked_tiles(part_canvas, grid);
        // The count is of pages that would really be printed, not of the whole grid, and a count
        // equal to the limit still gets templates. The setting for all ignores the count; settings
        // other than these two lead to the dimensions page.
        const bool template_helps = choice == Templates::all ||
                                    (choice == Templates::automatic && tiles.size() <= MOST_TEMPLATE_PAGES);
        if (!template_helps) {
            draw_dimensions_page(canvas, part, parts.struts);
            continue;
        }
        for (const auto& [row, col] : tiles) {
            begin_page(canvas);
            const QRectF tile(EDGE_MM, EDGE_MM, tile_w, tile_h);
            draw_part_in_tile(canvas, part_canvas, part, parts.struts, tile_origin(grid, row, col), tile);
            // Drawn after the part, so the crosses and the frame lie over its lines.
            draw_alignment_marks(canvas, tile);
            draw_template_band(canvas, part, grid, row, col);
        }
    }
}

}  // namespace sarvel::book
