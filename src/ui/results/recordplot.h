// A small plot of the record, one point per row of the table: values with
// an optional range around each (the Wilson interval of a winning rate) and
// an optional line under them (the chance at the Counts played). Drawn with
// QPainter in logical coordinates at every paint, so it is sharp at any
// device pixel ratio.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

struct PlotPoint {
    std::optional<double> value;  // none: nothing to show for this row
    double low = 0, high = 0;     // the range, when the plot has ranges
    std::optional<double> line;   // the line's height at this row
    // For lines over time: where the point stands (a day's number), and a
    // second value drawn as a line of its own.
    double x = 0;
    std::optional<double> second;
};

class RecordPlot final : public QWidget {
public:
    explicit RecordPlot(QWidget* parent);

    // Bars or points with ranges, a slot for each; or lines over time, each
    // point at its x, the values and the second values each joined by a
    // line, the line under them joined too. The axis from 0 to top (or to
    // the largest value when top is 0), its labels made by label().
    enum class Style { PointsWithRanges, Bars, LinesOverTime };
    void SetData(std::vector<PlotPoint> points, Style style, double top, std::function<QString(double)> label,
                 QString firstRow, QString lastRow);
    const std::vector<PlotPoint>& Points() const { return points_; }
    // The labels of the axis, bottom to top, as drawn.
    QStringList AxisLabels() const;

    static inline const QColor kValueColour{0, 0, 255};   // the game's blue
    static inline const QColor kLineColour{255, 0, 0};    // chance
    static inline const QColor kBarColour{255, 0, 255};   // the lit square's fuchsia
    static inline const QColor kSecondColour{0, 128, 0};  // the right square's green

    // Where point i's value is drawn, in the widget's coordinates.
    QPointF PointAt(std::size_t i) const;

    QSize sizeHint() const override { return {360, 190}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRectF Area() const;
    double XOf(std::size_t i, const QRectF& area) const;
    double YOf(double v, const QRectF& area) const;

    std::vector<PlotPoint> points_;
    Style style_ = Style::PointsWithRanges;
    double top_ = 1;
    std::function<QString(double)> label_;
    QString firstRow_, lastRow_;
};
