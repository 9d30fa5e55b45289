#pragma once
// The legend of a continuous colour mode: the colour ramp from the low to the
// high end of a scale, with the two end values and the scale's title.

#include <QString>
#include <QWidget>

class ColourBar : public QWidget {
public:
    explicit ColourBar(QWidget* parent = nullptr);

    // Shows the scale from low to high; unit follows each number ("°", " m").
    void set_scale(const QString& title, double low, double high, const QString& unit);

    const QString& title() const { return title_; }
    double low() const { return low_; }
    double high() const { return high_; }
    // An end's text as shown: the value with two decimals and the unit.
    QString end_text(double value) const;

    QSize sizeHint() const override { return {300, 70}; }
    QSize minimumSizeHint() const override { return {120, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString unit_;
    double low_ = 0.0;
    double high_ = 0.0;
};
