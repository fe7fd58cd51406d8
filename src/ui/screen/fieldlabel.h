// The playing field on screen: shows the canvas's picture, puts its changes
// on the display when the game presents them (screen/), and reports the
// mouse in field coordinates.
#pragma once

#include <QRegion>
#include <QWidget>
#include <functional>

#include "qt/imagecanvas.h"
#include "screen/screen.h"

class FieldLabel final : public QWidget, private ShownPicture {
public:
    explicit FieldLabel(QWidget* parent = nullptr);

    ImageCanvas& Canvas() { return canvas_; }
    // The screen the field's pictures go to, for the game to present them.
    WindowScreen& FieldScreen() { return screen_; }
    void SetFieldSize(int width, int height);

    std::function<void(int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    // ShownPicture
    QWindow* Window() const override;
    bool HasChanges() const override { return !unshown_.isEmpty() && isVisible(); }
    void PaintChanges() override;

    ImageCanvas canvas_;
    QRegion unshown_;  // drawn on the canvas, not yet put on the screen
    WindowScreen screen_{*this};
};
