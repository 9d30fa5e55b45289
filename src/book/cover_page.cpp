/*
 * Draws the cover: a shaded picture of the dome above a two-column table of parameters and
 * results. draw_cover begins the page, gives the picture a box as wide as the space between the
 * margins, then collects label and value pairs and hands them to draw_table. The height y runs
 * down the page through these steps, each starting where the last one ended. Input values come
 * from the run's parameters, the results from the material summary and its part lists.
 */
#include <QPolygonF>

#include <filesystem>

#include "book/book_pages.h"
#include "fabrication/fixed_decimals.h"
#include "view/camera.h"
#include "view/frame.h"

namespace sarvel::book {
namespace {

// The dome as the view shows it from three quarters, shaded in its triangle
// types' colours, fitted into box_mm.
void draw_dome_picture(Canvas& canvas, const QRectF& box_mm, const BookContent& content) {
    const std::vector<Point3>& verts = content.surface.merged.verts;
    // The viewport is the box's size in millimetres, so the projected corners are already in page
    // units and need just the shift to the box's corner.
    const view::Viewport viewport{box_mm.width(), box_mm.height()};
    const view::Camera camera = view::fit(view::preset_camera(view::Preset::three_quarter), viewport, verts, 4.0);
    const std::vector<view::DrawTriangle> frame =
        view::depth_sorted_triangles(camera, viewport, verts, content.surface.triangles);
    const std::vector<int>& labels = content.analysis.grouping.labels;
    const std::vector<Rgb> palette = view::type_palette(labels);
    QPainter& p = *canvas.painter;
    p.save();
    p.translate(box_mm.topLeft());
    for (const view::DrawTriangle& t : frame) {
        // A triangle without a label is drawn as type 0, which keeps the index inside the list.
        const int type = t.index < labels.size() ? labels[t.index] : 0;
        const Rgb c = view::face_color(view::type_color(palette, type), t.shade, false);
        QPolygonF polygon;
        for (const view::ScreenPoint& s : t.corners) polygon << QPointF(s.x, s.y);
        p.setBrush(QColor(c.red, c.green, c.blue));
        p.setPen(pen_mm(QColor(45, 45, 50), 0.08));
        // Triangles are painted in the order of the depth-sorted list, so a later one covers what
        // it overlaps; reordering the loop would break the picture.
        p.drawPolygon(polygon);
    }
    // Takes back the shift along with the brush and pen, so the table below is placed from the
    // paper's corner again.
    p.restore();
}

}  // namespace

void draw_cover(Canvas& canvas, const BookContent& content) {
    const RunParameters& params = content.params;
    const std::string name = std::filesystem::path(params.filename).stem().string();
    double y = begin_page(canvas, QStringLiteral("Knjiga za gradnju: ") + QString::fromStdString(name));
    const double width = canvas.paper_mm.width() - 2 * PAGE_MARGIN_MM;
    // On A4 the width is 210 - 30 = 180 mm and the height 180 * 0.62 = 111.6 mm; from y = 27 the
    // picture ends at 138.6.
    const QRectF picture(PAGE_MARGIN_MM, y, width, width * 0.62);
    draw_dome_picture(canvas, picture, content);
    y = picture.bottom() + 6.0;

    std::vector<std::vector<QString>> parameters;
    // Each row has two cells, matching the two columns of the table below; draw_table would drop a
    // third.
    const auto row = [&](const QString& label, const QString& value) { parameters.push_back({label, value}); };
    row(QStringLiteral("Broj spirala (n)"), QString::number(params.n));
    row(QStringLiteral("Broj segmenata (segs)"), QString::number(params.segs));
    row(QStringLiteral("Visina h, poluose a i b"),
        QString::fromStdString(fixed_text(params.h, 3) + " m, " + fixed_text(params.a, 3) + " m, " +
                               fixed_text(params.b, 3) + " m"));
    row(QStringLiteral("Pomak centra cx, cy"), QString::fromStdString(fixed_text(params.center_offset.first, 3) +
                                                                      " m, " +
                                                                      fixed_text(params.center_offset.second, 3) + " m"));
    row(QStringLiteral("Tolerancija preseka, z_cut"),
        QString::fromStdString(fixed_text(params.tol, 4) + " m, " + fixed_text(params.z_cut, 3) + " m"));
    row(QStringLiteral("Širina štapa, odstupanje čvora"),
        fixed(params.parts.strut_width, 1) + QStringLiteral(" mm, ") +
            fixed(params.parts.system.given_setback, 1) + QStringLiteral(" mm"));
    row(QStringLiteral("Sistem čvorova"), QString::fromStdString(hub_system_word(content.material.system) + ": " +
                                                                 hub_system_title(content.material.system)));
    const FabricationSummary& s = content.material.summary;
    const WorkshopParts& parts = content.material.parts;
    row(QStringLiteral("Visina iznad ravni preseka"), fixed(s.height, 3) + QStringLiteral(" m"));
    // The footprint is the extent along each axis: x from -3.2 to 3.2 gives 6.4 m.
    row(QStringLiteral("Otisak (x × y)"),
        fixed(s.x_max - s.x_min, 3) + QStringLiteral(" × ") + fixed(s.y_max - s.y_min, 3) + QStringLiteral(" m"));
    row(QStringLiteral("Površina"), fixed(s.surface_area, 2) + QStringLiteral(" m²"));
    // In this row and the next two, the first number counts pieces in the dome and the second the
    // different parts among them.
    row(QStringLiteral("Štapovi / delovi štapova"),
        QString::number(s.struts) + QStringLiteral(" / ") + QString::number(parts.struts.parts.size()));
    row(QStringLiteral("Čvorovi / vrste čvorova"),
        QString::number(s.connectors) + QStringLiteral(" / ") + QString::number(parts.hubs.size()));
    row(QStringLiteral("Paneli / delovi panela"),
        QString::number(s.panels) + QStringLiteral(" / ") + QString::number(parts.panels.size()));
    // Values start 80 mm from the margin, so a longer label would run into them, as text is not
    // clipped. The title is printed just when the table moves to a new page.
    const Table table{QStringLiteral("Knjiga za gradnju"), {0.0, 80.0}, {QStringLiteral("Parametar"),
                                                                         QStringLiteral("Vrednost")}, 9.5};
    draw_table(canvas, y, table, parameters);
    // draw_table has moved y past its last row and one empty row, so this note stands clear of the
    // table.
    text_at(canvas, {PAGE_MARGIN_MM, y}, QStringLiteral("Parametri dizajna su priloženi u ovom PDF-u kao JSON fajl."), 8);
}

}  // namespace sarvel::book
