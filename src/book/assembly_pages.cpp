#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iterator>

#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPolygonF>
#include <QString>

#include "book/book_pages.h"
#include "structure/structure.h"
#include "view/camera.h"
#include "view/strut_view.h"

namespace sarvel::book {
namespace {

// Where labels went on a map: their boxes, so that a new label takes a place
// none of them covers.
class LabelPlaces {
public:
    bool free(const QRectF& box) const {
        return std::none_of(taken_.begin(), taken_.end(), [&](const QRectF& t) { return t.intersects(box); });
    }
    void take(const QRectF& box) { taken_.push_back(box); }

    // Takes a label's size and the point it names and candidate centres
    // near it; gives the first free centre, else the first free one of
    // rings further out (to be joined to the point by a leader line), else
    // the point itself.
    QPointF place(const QSizeF& size, const QPointF& point, const std::vector<QPointF>& near) {
        const auto box_at = [&](const QPointF& c) {
            return QRectF(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
        };
        for (const QPointF& c : near) {
            if (free(box_at(c))) return take(box_at(c)), c;
        }
        for (double r : {3.5, 5.0, 7.0, 9.5}) {
            for (int k = 0; k < 12; ++k) {
                const double a = k * 3.14159265358979323846 / 6.0;
                const QPointF c = point + QPointF(std::cos(a), std::sin(a)) * r;
                if (free(box_at(c))) return take(box_at(c)), c;
            }
        }
        take(box_at(point));
        return point;
    }

private:
    std::vector<QRectF> taken_;
};

// A label's box: about 0.6 of the font's size per character, one line high.
QSizeF label_size(const QString& text, double points) {
    const double em = points * 25.4 / 72.0;
    return {0.6 * em * static_cast<double>(text.size()) + 0.4, line_height_mm(points) * 0.8};
}

// One view of the dome's struts and connectors fitted into box_mm; with
// labels_behind false, the labels of the far half (by depth) are left out so
// that a side view stays readable. No two labels overlap: a connector whose
// circle would cover another's is drawn a little away with a leader line to
// its point, and a strut's part goes beside the strut's middle, or further
// out with a leader line, where the middle is taken.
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
    }
    // The connectors first: their circles sit on their points where they can.
    LabelPlaces places;
    constexpr double radius = 1.9;
    for (std::size_t c = 0; c < at.size(); ++c) {
        if (!labelled(at[c].depth)) continue;
        const QPointF point = o + QPointF(at[c].x, at[c].y);
        const QPointF centre = places.place({2 * radius, 2 * radius}, point, {point});
        p.setPen(pen_mm(Qt::black, 0.15));
        if (centre != point) {
            p.drawLine(point, centre + (point - centre) * (radius / QLineF(point, centre).length()));
            p.setBrush(Qt::black);
            p.drawEllipse(point, 0.35, 0.35);
        }
        p.setBrush(Qt::white);
        p.drawEllipse(centre, radius, radius);
        text_at(canvas, centre, QString::number(c + 1), 4.2, Qt::AlignHCenter, true);
    }
    for (const view::DrawStrut& s : frame) {
        if (!labelled((s.from.depth + s.to.depth) / 2) || s.index >= struts.part_of.size()) continue;
        const QPointF a = o + QPointF(s.from.x, s.from.y), b = o + QPointF(s.to.x, s.to.y);
        const QPointF mid = (a + b) / 2;
        const double length = std::max(1e-9, QLineF(a, b).length());
        const QPointF normal = QPointF(a.y() - b.y(), b.x() - a.x()) * (1.4 / length);
        const QString name = QString::fromStdString(struts.parts[struts.part_of[s.index]].name);
        const QPointF third = a + (b - a) / 3.0, two_thirds = a + (b - a) * (2.0 / 3.0);
        const QPointF label = places.place(label_size(name, 4), mid,
                                           {mid, mid + normal, mid - normal, third, two_thirds, third + normal,
                                            two_thirds - normal});
        if (QLineF(label, mid).length() > 3.0) {
            p.setPen(pen_mm(QColor(120, 120, 120), 0.1));
            p.drawLine(mid, label);
        }
        text_at(canvas, label, name, 4, Qt::AlignHCenter);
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
        if (v.preset != view::Preset::side) {
            draw_map_view(canvas, box, content, v.preset, v.labels_behind);
            continue;
        }
        // A side view is wide and low: drawn across the page's length, turned
        // a quarter, it fills the page.
        QPainter& p = *canvas.painter;
        p.save();
        p.translate(box.topRight());
        p.rotate(90.0);
        draw_map_view(canvas, QRectF(0, 0, box.height(), box.width()), content, v.preset, v.labels_behind);
        p.restore();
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

// A round step (1, 2 or 5 times a power of ten) that divides [0, top] into
// at most six parts.
double round_step(double top) {
    const double rough = std::max(top, 1e-9) / 6.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= rough) return m * power;
    }
    return 10.0 * power;
}

// The nonlinear stability's paths in the box: load factor against the
// largest connector displacement, one line per path with its first limit
// marked, the target and Λ as dashed level lines, a legend on the right.
void draw_stability_paths(Canvas& canvas, const QRectF& box_mm, const NonlinearStability& s) {
    QPainter& p = *canvas.painter;
    double width = 1.0, height = std::isfinite(s.target) ? s.target : 1.0;
    for (const StabilityPath& path : s.paths) {
        for (const auto& [factor, displacement] : path.points) {
            width = std::max(width, displacement);
            height = std::max(height, factor);
        }
    }
    const double x_step = round_step(width * 1.05), y_step = round_step(height * 1.05);
    width = std::ceil(width * 1.05 / x_step) * x_step;
    height = std::ceil(height * 1.05 / y_step) * y_step;
    const QRectF plot(box_mm.left() + 12.0, box_mm.top() + 6.0, box_mm.width() * 0.62, box_mm.height() - 18.0);
    const auto at = [&](double displacement, double factor) {
        return QPointF(plot.left() + plot.width() * displacement / width, plot.bottom() - plot.height() * factor / height);
    };
    p.setPen(pen_mm(QColor(200, 200, 200), 0.1));
    for (double x = 0.0; x <= width * (1 + 1e-9); x += x_step) {
        p.drawLine(at(x, 0.0), at(x, height));
        text_at(canvas, at(x, 0.0) + QPointF(0.0, 4.0), QString::number(x), 7, Qt::AlignHCenter);
    }
    for (double y = 0.0; y <= height * (1 + 1e-9); y += y_step) {
        p.drawLine(at(0.0, y), at(width, y));
        text_at(canvas, at(0.0, y) - QPointF(1.5, 0.0), QString::number(y), 7, Qt::AlignRight);
    }
    text_at(canvas, {plot.center().x(), plot.bottom() + 9.0}, QStringLiteral("Najveće pomeranje čvora (mm)"), 8,
            Qt::AlignHCenter);
    text_at(canvas, {plot.left() - 10.0, plot.top() - 4.0}, QStringLiteral("Faktor opterećenja"), 8);
    const QColor colours[] = {QColor(40, 90, 170),  QColor(120, 170, 40), QColor(230, 140, 30),
                              QColor(120, 80, 170), QColor(200, 60, 40),  QColor(40, 170, 190)};
    double legend_y = plot.top() + 3.0;
    const auto legend = [&](const QPen& pen, const QString& text) {
        p.setPen(pen);
        p.drawLine(QPointF(plot.right() + 5.0, legend_y), QPointF(plot.right() + 11.0, legend_y));
        text_at(canvas, {plot.right() + 13.0, legend_y}, text, 7.5);
        legend_y += line_height_mm(7.5) + 1.0;
    };
    for (std::size_t i = 0; i < s.paths.size(); ++i) {
        const StabilityPath& path = s.paths[i];
        const QPen pen = pen_mm(colours[i % std::size(colours)], 0.35);
        QPolygonF line;
        for (const auto& [factor, displacement] : path.points) line << at(displacement, factor);
        p.setPen(pen);
        p.drawPolyline(line);
        const QString sign = path.sign > 0 ? QStringLiteral("+") : QStringLiteral("−");
        legend(pen, QString::fromStdString(path.shape) + QStringLiteral(" ") + sign + QStringLiteral(": ") +
                        (std::isfinite(path.limit) ? fixed(path.limit, 2) : QStringLiteral("bez granice")));
    }
    const auto level = [&](double value, const QColor& colour, const QString& text) {
        const QPen pen = pen_mm(colour, 0.3, Qt::DashLine);
        p.setPen(pen);
        p.drawLine(at(0.0, value), at(width, value));
        legend(pen, text);
    };
    level(s.target, QColor(40, 140, 60), QStringLiteral("cilj ") + fixed(s.target, 2));
    if (std::isfinite(s.lambda)) {
        level(s.lambda, s.holds ? QColor(40, 90, 170) : QColor(200, 40, 40), QStringLiteral("Λ = ") + fixed(s.lambda, 2));
    }
    p.setPen(pen_mm(Qt::black, 0.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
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
    if (content.structure->nonlinear && !content.structure->nonlinear->paths.empty()) {
        const double top = y + 4.0;
        text_at(canvas, {PAGE_MARGIN_MM, top + 2.0},
                QStringLiteral("Putanje ravnoteže nelinearne provere stabilnosti (imperfekcija, %1)")
                    .arg(QString::fromStdString(content.structure->nonlinear->combination_name)),
                9, Qt::AlignLeft, true);
        const double width = canvas.paper_mm.width() - 2 * PAGE_MARGIN_MM;
        draw_stability_paths(canvas, QRectF(PAGE_MARGIN_MM, top + 6.0, width, std::min(95.0, width * 0.55)),
                             *content.structure->nonlinear);
        y = top + 6.0 + std::min(95.0, width * 0.55);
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
