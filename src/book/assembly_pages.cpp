#include <algorithm>
#include <array>
#include <filesystem>

#include <QList>
#include <QString>

#include "book/book_pages.h"
#include "structure/structure.h"
#include "view/camera.h"
#include "view/strut_view.h"

namespace sarvel::book {
namespace {

// One view of the dome's struts and connectors fitted into box_mm; with
// labels_behind false, the labels of the far half (by depth) are left out so
// that a side view stays readable.
void draw_map_view(Canvas& canvas, const QRectF& box_mm, const BookContent& content, view::Preset preset,
                   bool labels_behind) {
    const FabricationPack& pack = content.material.pack;
    const StrutParts& struts = content.material.parts.struts;
    std::vector<Point3> joints;
    for (const Connector& c : pack.connectors) joints.push_back(c.position);
    std::vector<std::array<std::size_t, 2>> ends;
    for (const Strut& s : pack.struts) ends.push_back(s.connectors);
    const view::Viewport viewport{box_mm.width(), box_mm.height()};
    const view::Camera camera = view::fit(view::preset_camera(preset), viewport, joints, 8.0);
    const std::vector<view::DrawStrut> frame = view::depth_sorted_struts(camera, viewport, joints, ends);
    const std::vector<view::ScreenPoint> at = view::project_all(camera, viewport, joints);
    std::vector<double> depths;
    for (const view::ScreenPoint& s : at) depths.push_back(s.depth);
    std::sort(depths.begin(), depths.end());
    const double middle = depths.empty() ? 0.0 : depths[depths.size() / 2];
    const auto labelled = [&](double depth) { return labels_behind || depth >= middle; };
    QPainter& p = *canvas.painter;
    const QPointF o = box_mm.topLeft();
    for (const view::DrawStrut& s : frame) {
        const bool near = labelled((s.from.depth + s.to.depth) / 2);
        p.setPen(pen_mm(near ? QColor(60, 60, 60) : QColor(190, 190, 190), 0.2));
        p.drawLine(o + QPointF(s.from.x, s.from.y), o + QPointF(s.to.x, s.to.y));
        if (!near || s.index >= struts.part_of.size()) continue;
        const QPointF mid = o + QPointF((s.from.x + s.to.x) / 2, (s.from.y + s.to.y) / 2);
        text_at(canvas, mid, QString::fromStdString(struts.parts[struts.part_of[s.index]].name), 4, Qt::AlignHCenter);
    }
    for (std::size_t c = 0; c < at.size(); ++c) {
        if (!labelled(at[c].depth)) continue;
        const QPointF point = o + QPointF(at[c].x, at[c].y);
        p.setPen(pen_mm(Qt::black, 0.15));
        p.setBrush(Qt::white);
        p.drawEllipse(point, 1.9, 1.9);
        text_at(canvas, point, QString::number(c + 1), 4.2, Qt::AlignHCenter, true);
    }
}

}  // namespace

void draw_assembly_map(Canvas& canvas, const BookContent& content) {
    const struct {
        view::Preset preset;
        const char* title;
        const char* note;
        bool labels_behind;
    } views[] = {
        {view::Preset::top, "Mapa sklapanja: pogled odozgo",
         "Brojevi u krugovima su čvorovi kao u fajlu čvorova; uz svaki štap je njegov deo.", true},
        {view::Preset::side, "Mapa sklapanja: pogled sa strane",
         "Pogled duž +y; označena je bliža polovina, dalja je svetlija.", false},
    };
    for (const auto& v : views) {
        const double y = begin_page(canvas, QString::fromUtf8(v.title));
        text_at(canvas, {PAGE_MARGIN_MM, y + 1}, QString::fromUtf8(v.note), 8.5);
        const QRectF box(PAGE_MARGIN_MM, y + 5, canvas.paper_mm.width() - 2 * PAGE_MARGIN_MM,
                         canvas.paper_mm.height() - PAGE_MARGIN_MM - 8 - (y + 5));
        draw_map_view(canvas, box, content, v.preset, v.labels_behind);
    }
}

namespace {

// The log's lines open with a pictograph the page's fonts lack; the page
// gives their words (a warning says "Upozorenje" in words as well).
QString without_pictograph(const QString& line) {
    const QList<uint> points = line.toUcs4();
    qsizetype first = 0;
    while (first < points.size() && !QChar::isLetterOrNumber(points[first])) ++first;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.data()) + first, points.size() - first);
}

}  // namespace

void draw_structure_summary(Canvas& canvas, const BookContent& content) {
    if (!content.structure) return;
    double y = begin_page(canvas, QStringLiteral("Statička provera"));
    // The lines as the log gives them (the inputs first, the verdict last),
    // long ones broken at spaces to stay within the page.
    constexpr qsizetype WIDEST = 90;
    for (const std::string& line : structure_log_lines(*content.structure, content.params.structure_settings)) {
        QString rest = without_pictograph(QString::fromStdString(line));
        bool first = true;
        while (!rest.isEmpty()) {
            qsizetype cut = rest.size();
            if (cut > WIDEST) {
                cut = rest.lastIndexOf(QLatin1Char(' '), WIDEST);
                if (cut <= 0) cut = WIDEST;
            }
            text_at(canvas, {PAGE_MARGIN_MM + (first ? 0.0 : 6.0), y + 3}, rest.left(cut), 10);
            y += line_height_mm(10) + (cut < rest.size() ? 0.5 : 1.5);
            rest = rest.mid(cut).trimmed();
            first = false;
        }
    }
    const StructurePaths files = structure_paths(content.params.filename);
    const auto name = [](const std::string& path) {
        return QString::fromStdString(std::filesystem::path(path).filename().string());
    };
    text_at(canvas, {PAGE_MARGIN_MM, y + 6},
            QStringLiteral("Sile i iskorišćenost svakog štapa su u fajlu %1, zbir u %2.")
                .arg(name(files.csv), name(files.json)),
            8.5);
}

}  // namespace sarvel::book
