#pragma once
// The explorer's scatter plot of two table columns: front designs drawn apart
// and joined in order of the x value, the other ranked designs plain, designs
// a limit dropped faint; the design last shown is ringed. The axes end and
// are ticked at round numbers. Hovering a point shows its design's text; a click on
// a point hands its number on. Saves as PNG and SVG.

#include <QPointF>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QChart;
class QChartView;
class QScatterSeries;
class QWidget;

// One design on the plot: its values on the two axes, the row it stands for
// (the caller's numbering) and its group.
struct PlotPoint {
    enum Group { front, ranked, dropped };
    double x = 0.0, y = 0.0;
    std::size_t row = 0;
    Group group = ranked;
};

class ExplorePlot {
public:
    // Builds an empty plot over parent.
    explicit ExplorePlot(QWidget* parent);

    // Shows the points (those with a coordinate that is not finite are left
    // out) under the axis titles.
    void show_points(std::vector<PlotPoint> points, const QString& x_title, const QString& y_title);

    // Rings the point of row (none: no ring); kept when the points are shown
    // again. A row with no point shown is remembered but not drawn.
    void mark_row(std::optional<std::size_t> row);
    // The row ringed, or none.
    std::optional<std::size_t> marked_row() const { return marked_; }
    // Where the ring is drawn, in plot values (none when not drawn).
    std::optional<QPointF> marker_position() const;

    // The points shown, in the order they were given (not finite ones left out).
    const std::vector<PlotPoint>& points() const { return points_; }

    // Gives the row of the point nearest to (x, y) in plot values, or -1 when
    // no point is shown.
    long nearest_row(double x, double y) const;

    // Writes the plot as a PNG or an SVG picture; false when the file cannot
    // be written.
    bool save_png(const QString& path) const;
    bool save_svg(const QString& path) const;

    QChartView* view = nullptr;
    QChart* chart = nullptr;
    std::function<void(std::size_t row)> clicked;     // a click on a point
    std::function<QString(std::size_t row)> describe;  // the hover text of a point

private:
    QScatterSeries* add_series(const QString& name, PlotPoint::Group group);
    void draw_marker();
    std::vector<PlotPoint> points_;
    std::optional<std::size_t> marked_;
    QScatterSeries* marker_ = nullptr;  // the ring, on top of every series
};
