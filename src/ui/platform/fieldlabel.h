// The playing field on screen: shows the canvas's picture and reports the
// mouse in field coordinates.
#pragma once

#include <QRegion>
#include <QWidget>
#include <functional>

#include "platform/imagecanvas.h"

class FieldLabel final : public QWidget {
public:
    explicit FieldLabel(QWidget* parent = nullptr);

    ImageCanvas& Canvas() { return canvas_; }
    void SetFieldSize(int width, int height);

    std::function<void(int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    double PresentNow();

    ImageCanvas canvas_;
    QRegion unshown_;  // drawn on the canvas, not yet put on the screen
};
