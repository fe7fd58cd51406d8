#include "results/recordplot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// A round step for the axis: 1, 2 or 5 times a power of ten.
double NiceStep(double span, int steps) {
    const double raw = span / steps;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    return 10 * power;
}

}  // namespace

RecordPlot::RecordPlot(QWidget* parent) : QWidget(parent) {
    setMinimumSize(240, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RecordPlot::SetData(std::vector<PlotPoint> points, Style style, double top, std::function<QString(double)> label,
                         QString firstRow, QString lastRow) {
    points_ = std::move(points);
    style_ = style;
    label_ = std::move(label);
    firstRow_ = std::move(firstRow);
    lastRow_ = std::move(lastRow);
    top_ = top;
    if (top_ <= 0) {
        double largest = 0;
        for (const PlotPoint& p : points_)
            largest = std::max({largest, p.value.value_or(0), p.high, p.second.value_or(0)});
        top_ = largest > 0 ? largest : 1;
        const double step = NiceStep(top_, 4);
        top_ = std::ceil(top_ / step) * step;
    }
    update();
}

QStringList RecordPlot::AxisLabels() const {
    QStringList labels;
    const double step = NiceStep(top_, 4);
    for (double y = 0; y <= top_ + step / 2; y += step) labels << (label_ ? label_(y) : QString::number(y));
    return labels;
}

QRectF RecordPlot::Area() const {
    const QFontMetrics metrics = fontMetrics();
    int labelWidth = 0;
    for (const QString& label : AxisLabels()) labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
    const int textHeight = metrics.height();
    return QRectF(labelWidth + 8, textHeight / 2.0, width() - labelWidth - 14, height() - textHeight * 2.0 - 4);
}

double RecordPlot::XOf(std::size_t i, const QRectF& area) const {
    if (style_ == Style::LinesOverTime) {
        // Time runs from the first point's day to the last's, a margin of
        // half a day at each end so the ends stay inside.
        const double first = points_.front().x - 0.5, last = points_.back().x + 0.5;
        return area.left() + (points_[i].x - first) / (last - first) * area.width();
    }
    const double slot = area.width() / static_cast<double>(points_.size());
    return area.left() + slot * (static_cast<double>(i) + 0.5);
}

double RecordPlot::YOf(double v, const QRectF& area) const {
    return area.bottom() - std::clamp(v / top_, 0.0, 1.0) * area.height();
}

QPointF RecordPlot::PointAt(std::size_t i) const {
    const QRectF area = Area();
    return {XOf(i, area), YOf(points_[i].value.value_or(0), area)};
}

void RecordPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setRenderHint(QPainter::Antialiasing);
    const int textHeight = painter.fontMetrics().height();
    const QRectF area = Area();
    painter.fillRect(area, Qt::white);
    if (area.width() < 10 || area.height() < 10) return;
    const std::size_t n = points_.size();
    const auto yOf = [&](double v) { return YOf(v, area); };
    const auto xOf = [&](std::size_t i) { return XOf(i, area); };

    // The grid and its labels.
    const QStringList labels = AxisLabels();
    const double step = NiceStep(top_, 4);
    for (qsizetype k = 0; k < labels.size(); ++k) {
        const double y = yOf(static_cast<double>(k) * step);
        painter.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 0));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(palette().windowText().color());
        painter.drawText(QRectF(0, y - textHeight / 2.0, area.left() - 4, textHeight),
                         Qt::AlignRight | Qt::AlignVCenter, labels[k]);
    }
    painter.setPen(QPen(palette().windowText().color(), 0));
    painter.drawRect(area);
    painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), textHeight), Qt::AlignLeft, firstRow_);
    if (n > 1)
        painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), textHeight), Qt::AlignRight, lastRow_);
    if (n == 0) return;

    if (style_ == Style::LinesOverTime) {
        // Each series a line through its points, broken where it has none.
        const auto series = [&](auto valueOf, const QPen& pen, bool dots) {
            QPainterPath path;
            bool open = false;
            for (std::size_t i = 0; i < n; ++i) {
                const std::optional<double> v = valueOf(points_[i]);
                if (!v) {
                    open = false;
                    continue;
                }
                const QPointF at(xOf(i), yOf(*v));
                if (open)
                    path.lineTo(at);
                else
                    path.moveTo(at);
                open = true;
            }
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
            // The days played as dots, so that one day alone still shows.
            if (!dots) return;
            painter.setPen(Qt::NoPen);
            painter.setBrush(pen.color());
            for (std::size_t i = 0; i < n; ++i)
                if (const std::optional<double> v = valueOf(points_[i]))
                    painter.drawEllipse(QPointF(xOf(i), yOf(*v)), 2.5, 2.5);
        };
        series([](const PlotPoint& p) { return p.line; }, QPen(kLineColour, 2, Qt::DashLine, Qt::FlatCap), false);
        series([](const PlotPoint& p) { return p.second; }, QPen(kSecondColour, 2), true);
        series([](const PlotPoint& p) { return p.value; }, QPen(kValueColour, 2), true);
        return;
    }
    const double slot = area.width() / static_cast<double>(n);

    // The line under the values: a step for each row.
    QPainterPath line;
    bool open = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!points_[i].line) {
            open = false;
            continue;
        }
        const double y = yOf(*points_[i].line);
        const QPointF from(xOf(i) - slot / 2, y), to(xOf(i) + slot / 2, y);
        if (open)
            line.lineTo(from);
        else
            line.moveTo(from);
        line.lineTo(to);
        open = true;
    }
    painter.setPen(QPen(kLineColour, 2, Qt::DashLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);

    const double mark = std::clamp(slot * 0.35, 1.5, 4.0);
    for (std::size_t i = 0; i < n; ++i) {
        const PlotPoint& p = points_[i];
        if (!p.value) continue;
        const double x = xOf(i);
        if (style_ == Style::Bars) {
            const double half = std::max(slot * 0.35, 0.5);
            painter.fillRect(QRectF(x - half, yOf(*p.value), 2 * half, area.bottom() - yOf(*p.value)), kBarColour);
            continue;
        }
        painter.setPen(QPen(kValueColour, 1));
        painter.drawLine(QPointF(x, yOf(p.low)), QPointF(x, yOf(p.high)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kValueColour);
        painter.drawEllipse(QPointF(x, yOf(*p.value)), mark, mark);
    }
}
