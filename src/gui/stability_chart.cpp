/*
 * Turns a stability result into a line chart and wraps it in a dialog. make_stability_chart goes
 * through the paths once, collecting the series and the largest displacement and factor; only then
 * can it draw the level lines across the full width and scale the axes. Recorded points are
 * (factor, displacement) pairs, but the chart puts displacement on x and factor on y, so the two
 * swap places when plotted.
 */
#include "gui/stability_chart.h"

#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Two decimals below 10, one from there on: 1.436 becomes "1.44" and 12.34 becomes "12.3".
QString number(double value) { return QString::number(value, 'f', value < 10.0 ? 2 : 1); }

// A horizontal line at level across [0, width], dashed.
QLineSeries* level_line(const QString& name, double level, double width, const QColor& colour) {
    auto* line = new QLineSeries();
    line->setName(name);
    line->append(0.0, level);
    line->append(width, level);
    QPen pen(colour);
    pen.setStyle(Qt::DashLine);
    pen.setWidthF(1.5);
    line->setPen(pen);
    return line;
}

// Where the path first reaches its limit: the displacement interpolated
// between the two points whose factors enclose it, else that of the point
// of highest factor before the path first turns down (the limit is located
// between recorded points, and the path may go on rising past a
// bifurcation).
double limit_displacement(const sarvel::StabilityPath& path) {
    // The path must have at least one point, as the last line reads one unconditionally;
    // make_stability_chart checks this before it calls.
    const auto& p = path.points;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        // Only a rising segment counts, which also keeps the divisor above zero when two points
        // share a factor. With points (1.2, 10) and (1.6, 30) and a limit of 1.3, t is 0.25 and
        // the displacement 15.
        if (p[i][0] <= path.limit && path.limit <= p[i + 1][0] && p[i + 1][0] > p[i][0]) {
            const double t = (path.limit - p[i][0]) / (p[i + 1][0] - p[i][0]);
            return p[i][1] + t * (p[i + 1][1] - p[i][1]);
        }
    }
    // No segment encloses the limit. For factors 0, 1.0, 1.4, 1.2 and a limit of 1.44 the climb
    // stops at 1.4, and that point's displacement is used. Equal factors do not stop it, so the
    // last point of a plateau wins.
    std::size_t top = 0;
    while (top + 1 < p.size() && p[top + 1][0] >= p[top][0]) ++top;
    return p[top][1];
}

}  // namespace

QString stability_path_name(const sarvel::StabilityPath& path) {
    const QString sign = path.sign > 0 ? QStringLiteral("+") : QStringLiteral("−");
    const QString head = QString::fromStdString(path.shape) + QStringLiteral(" ") + sign;
    if (!std::isfinite(path.limit)) return head + QStringLiteral(" bez granice");
    return head + QStringLiteral(": ") + number(path.limit);
}

QChart* make_stability_chart(const sarvel::NonlinearStability& result) {
    auto* chart = new QChart();
    chart->legend()->setAlignment(Qt::AlignRight);
    // Starting values keep both axes from collapsing to zero length when there are no paths, and
    // starting from the target keeps its line inside the range even if no path climbs that high.
    double width = 1.0, height = std::isfinite(result.target) ? result.target : 1.0;
    std::vector<QAbstractSeries*> series;
    auto* limits = new QScatterSeries();
    limits->setName(QStringLiteral("prva granica"));
    limits->setMarkerSize(9.0);
    limits->setColor(QColor(20, 20, 20));
    for (const sarvel::StabilityPath& path : result.paths) {
        auto* line = new QLineSeries();
        line->setName(stability_path_name(path));
        for (const auto& [factor, displacement] : path.points) {
            line->append(displacement, factor);
            width = std::max(width, displacement);
            height = std::max(height, factor);
        }
        series.push_back(line);
        // A path without a finite limit is still drawn as a line but gets no marker.
        if (std::isfinite(path.limit) && !path.points.empty()) limits->append(limit_displacement(path), path.limit);
    }
    series.push_back(limits);
    series.push_back(level_line(QStringLiteral("cilj ") + number(result.target), result.target, width,
                                QColor(40, 140, 60)));
    if (std::isfinite(result.lambda)) {
        series.push_back(level_line(QStringLiteral("Λ = ") + number(result.lambda), result.lambda, width,
                                    result.holds ? QColor(40, 90, 170) : QColor(200, 40, 40)));
    }
    auto* x_axis = new QValueAxis();
    auto* y_axis = new QValueAxis();
    x_axis->setTitleText(QStringLiteral("Najveće pomeranje čvora (mm)"));
    y_axis->setTitleText(QStringLiteral("Faktor opterećenja"));
    x_axis->setRange(0.0, width * 1.05);
    y_axis->setRange(0.0, height * 1.05);
    // Widens the range to round tick values, so it has to follow setRange. The 5 % margin set
    // above keeps the highest point off the edge.
    x_axis->applyNiceNumbers();
    y_axis->applyNiceNumbers();
    chart->addAxis(x_axis, Qt::AlignBottom);
    chart->addAxis(y_axis, Qt::AlignLeft);
    // A series can only be attached to an axis once both belong to the same chart, hence the axes
    // first and addSeries before attachAxis. The chart takes ownership of each series and axis
    // added to it.
    for (QAbstractSeries* s : series) {
        chart->addSeries(s);
        s->attachAxis(x_axis);
        s->attachAxis(y_axis);
    }
    return chart;
}

QDialog* make_stability_window(const sarvel::NonlinearStability& result, QWidget* parent) {
    auto* dialog = new QDialog(parent);
    // The dialog deletes itself on closing, so it must live on the heap and a caller must not use
    // the pointer after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Nelinearna stabilnost"));
    auto* column = new QVBoxLayout(dialog);
    // The four texts go into one arg() call, which replaces all the markers in a single pass; a
    // "%1" inside the combination name would therefore stay as it is.
    auto* title = new QLabel(
        QStringLiteral("Λ = %1 (%2), cilj %3: %4. Putanje ravnoteže sa imperfekcijom; ovo nije projekat inženjera.")
            .arg(number(result.lambda), QString::fromStdString(result.combination_name), number(result.target),
                 result.holds ? QStringLiteral("drži") : QStringLiteral("ne drži")),
        dialog);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* view = new QChartView(make_stability_chart(result), dialog);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(640, 420);
    column->addWidget(view, 1);
    return dialog;
}
