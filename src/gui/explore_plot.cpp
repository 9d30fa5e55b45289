/*
 * Draws designs as a scatter chart coloured by group, rings the one being shown and turns clicks
 * and hovers back into table rows. show_points() stores the finite points in points_ and rebuilds
 * all series and axes from them; nearest_row() and draw_marker() then search the same list. The
 * marked row is kept apart from the points, so the ring returns after a rebuild if its row is
 * still plotted. The clicked and describe hooks may be empty.
 */
#include "gui/explore_plot.h"

#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QColor group_colour(PlotPoint::Group group) {
    switch (group) {
        case PlotPoint::front: return QColor(200, 40, 40);
        case PlotPoint::ranked: return QColor(40, 90, 170);
        // The low alpha lets crowded dropped points overlap without hiding the grid.
        case PlotPoint::dropped: return QColor(150, 150, 150, 70);
    }
    return {};
}

}  // namespace

ExplorePlot::ExplorePlot(QWidget* parent) {
    chart = new QChart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The view takes ownership of the chart, and parent owns the view.
    view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    view->setToolTip(QStringLiteral("Klik na tačku prikazuje dizajn; crveno: Pareto front"));
}

// Reads points_, so that must be set first. The series is returned unattached; show_points() adds
// it to the chart, which then owns it.
QScatterSeries* ExplorePlot::add_series(const QString& name, PlotPoint::Group group) {
    auto* series = new QScatterSeries();
    series->setName(name);
    series->setColor(group_colour(group));
    series->setBorderColor(group == PlotPoint::dropped ? QColor(0, 0, 0, 0) : group_colour(group).darker());
    series->setMarkerSize(group == PlotPoint::front ? 11.0 : 7.0);
    std::vector<std::size_t> rows;
    for (const PlotPoint& p : points_) {
        if (p.group == group) series->append(p.x, p.y);
    }
    // Qt reports the point's coordinates and not its index, so the row has to be searched for.
    QObject::connect(series, &QScatterSeries::clicked, view, [this](const QPointF& at) {
        const long row = nearest_row(at.x(), at.y());
        if (row >= 0 && clicked) clicked(static_cast<std::size_t>(row));
    });
    QObject::connect(series, &QScatterSeries::hovered, view, [this](const QPointF& at, bool on) {
        const long row = nearest_row(at.x(), at.y());
        // Qt also sends this signal when the cursor leaves a point, with on false; that is what
        // takes the tooltip away.
        if (!on || row < 0 || !describe) {
            QToolTip::hideText();
            return;
        }
        QToolTip::showText(QCursor::pos(), describe(static_cast<std::size_t>(row)), view);
    });
    return series;
}

void ExplorePlot::show_points(std::vector<PlotPoint> points, const QString& x_title, const QString& y_title) {
    // Axis values can be NaN where a design has no figure. Such a point has no place on the chart
    // and would spoil the ranges and distances computed from points_.
    points.erase(std::remove_if(points.begin(), points.end(),
                                [](const PlotPoint& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); }),
                 points.end());
    points_ = std::move(points);
    // This deletes the series, the old marker_ among them, so marker_ must not be used until it is
    // created again below.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        // removeAxis hands ownership back to the caller, hence the delete.
        chart->removeAxis(axis);
        delete axis;
    }
    // Drawn from the faint to the front, so the front lies on top.
    std::vector<QAbstractSeries*> series{add_series(QStringLiteral("van ograničenja"), PlotPoint::dropped),
                                         add_series(QStringLiteral("rangirani"), PlotPoint::ranked)};
    std::vector<QPointF> front;
    for (const PlotPoint& p : points_) {
        if (p.group == PlotPoint::front) front.emplace_back(p.x, p.y);
    }
    // The line joins points in list order, so they are sorted by x, then y: (3,1), (1,4), (1,2)
    // become (1,2), (1,4), (3,1).
    std::sort(front.begin(), front.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    });
    auto* line = new QLineSeries();
    line->setName(QStringLiteral("Pareto front"));
    line->setColor(group_colour(PlotPoint::front));
    for (const QPointF& p : front) line->append(p);
    series.push_back(line);
    series.push_back(add_series(QStringLiteral("na frontu"), PlotPoint::front));
    auto* x_axis = new QValueAxis();
    auto* y_axis = new QValueAxis();
    x_axis->setTitleText(x_title);
    y_axis->setTitleText(y_title);
    chart->addAxis(x_axis, Qt::AlignBottom);
    chart->addAxis(y_axis, Qt::AlignLeft);
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    if (!points_.empty()) {
        x0 = x1 = points_[0].x;
        y0 = y1 = points_[0].y;
        for (const PlotPoint& p : points_) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    }
    // A margin of 5% keeps markers off the frame: x from 10 to 30 gives 9 to 31. The floor of 1e-9
    // keeps the margin above zero when all points share one value.
    const double dx = std::max(x1 - x0, 1e-9) * 0.05, dy = std::max(y1 - y0, 1e-9) * 0.05;
    x_axis->setRange(x0 - dx, x1 + dx);
    y_axis->setRange(y0 - dy, y1 + dy);
    // Ends and ticks at round numbers (the range only grows).
    x_axis->applyNiceNumbers();
    y_axis->applyNiceNumbers();
    marker_ = new QScatterSeries();
    marker_->setName(QStringLiteral("prikazan"));
    marker_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    marker_->setMarkerSize(18.0);
    // The clear fill leaves the design's own point visible inside the ring.
    marker_->setColor(QColor(0, 0, 0, 0));
    marker_->setBorderColor(QColor(20, 20, 20));
    QPen ring = marker_->pen();
    ring.setWidthF(2.5);
    ring.setColor(QColor(20, 20, 20));
    marker_->setPen(ring);
    // The ring lies on top of its point and receives the clicks there, so it needs the same
    // handler.
    QObject::connect(marker_, &QScatterSeries::clicked, view, [this](const QPointF& at) {
        const long row = nearest_row(at.x(), at.y());
        if (row >= 0 && clicked) clicked(static_cast<std::size_t>(row));
    });
    series.push_back(marker_);
    draw_marker();
    // A series must be in the chart before an axis can be attached to it. The order of adding is
    // also the drawing order, with the ring last.
    for (QAbstractSeries* s : series) {
        chart->addSeries(s);
        s->attachAxis(x_axis);
        s->attachAxis(y_axis);
    }
    line->setPointsVisible(false);
}

void ExplorePlot::mark_row(std::optional<std::size_t> row) {
    marked_ = row;
    draw_marker();
}

std::optional<QPointF> ExplorePlot::marker_position() const {
    if (!marker_ || marker_->count() == 0) return std::nullopt;
    return marker_->at(0);
}

void ExplorePlot::draw_marker() {
    // There is no marker before the first show_points(); the row is kept in marked_ and drawn
    // then. A marked row that is not among the points leaves the marker empty, and
    // marker_position() gives nullopt.
    if (!marker_) return;
    marker_->clear();
    if (!marked_) return;
    for (const PlotPoint& p : points_) {
        if (p.row == *marked_) {
            marker_->append(p.x, p.y);
            return;
        }
    }
}

long ExplorePlot::nearest_row(double x, double y) const {
    long best = -1;
    double best_distance = std::numeric_limits<double>::infinity();
    // Distances are measured in plot units scaled by each axis's spread.
    double sx = 0, sy = 0;
    for (const PlotPoint& p : points_) sx = std::max(sx, std::fabs(p.x)), sy = std::max(sy, std::fabs(p.y));
    // The scale is the largest absolute value on the axis, or 1 if all are zero, which avoids
    // dividing by zero. With x up to 100 and y up to 0.5, being off by 10 in x or by 0.05 in y
    // counts the same, 0.1.
    sx = sx > 0 ? sx : 1, sy = sy > 0 ? sy : 1;
    for (const PlotPoint& p : points_) {
        const double ex = (p.x - x) / sx, ey = (p.y - y) / sy;
        const double d = ex * ex + ey * ey;
        // The strict comparison keeps the first of equally near points; with no points the result
        // stays -1, which callers test for.
        if (d < best_distance) {
            best_distance = d;
            best = static_cast<long>(p.row);
        }
    }
    return best;
}

bool ExplorePlot::save_png(const QString& path) const { return view->grab().save(path, "PNG"); }

bool ExplorePlot::save_svg(const QString& path) const {
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(view->size());
    generator.setViewBox(view->rect());
    generator.setTitle(QStringLiteral("Istraživanje dizajna"));
    QPainter painter;
    // begin fails when the file cannot be opened. Ending the painter completes the SVG, so its
    // result is what the caller gets.
    if (!painter.begin(&generator)) return false;
    view->render(&painter);
    return painter.end();
}
