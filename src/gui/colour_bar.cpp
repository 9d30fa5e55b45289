/*
 * Draws a horizontal colour legend with the title above the ramp and the two end values below it.
 * set_scale stores the values and asks for a repaint; paintEvent works out the layout afresh from
 * the current widget size and font.
 */
#include "gui/colour_bar.h"

#include <QLinearGradient>
#include <QPainter>

#include "view/colour_modes.h"

ColourBar::ColourBar(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void ColourBar::set_scale(const QString& title, double low, double high, const QString& unit) {
    title_ = title;
    unit_ = unit;
    low_ = low;
    high_ = high;
    update();
}

QString ColourBar::end_text(double value) const { return QString::number(value, 'f', 2) + unit_; }

void ColourBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.lineSpacing();
    // With a line spacing of 15 in a widget 70 high, the bar is 70 - 30 - 16 = 24 pixels high.
    const QRect bar(8, line + 6, width() - 16, std::max(10, height() - 2 * line - 16));
    painter.setPen(QWidget::palette().color(QPalette::WindowText));
    painter.drawText(QRect(8, 2, width() - 16, line), Qt::AlignLeft | Qt::AlignVCenter, title_);
    QLinearGradient ramp(bar.topLeft(), bar.topRight());
    constexpr int stops = 16;
    // Sampled over 0 to 1, so the ramp does not depend on low_ or high_.
    for (int k = 0; k <= stops; ++k) {
        const double t = static_cast<double>(k) / stops;
        const sarvel::Rgb c = sarvel::view::scale_color(t, 0.0, 1.0);
        ramp.setColorAt(t, QColor(c.red, c.green, c.blue));
    }
    painter.fillRect(bar, ramp);
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    const QRect under(8, bar.bottom() + 3, width() - 16, line);
    painter.drawText(under, Qt::AlignLeft | Qt::AlignVCenter, end_text(low_));
    painter.drawText(under, Qt::AlignRight | Qt::AlignVCenter, end_text(high_));
}
