// The playing field on screen: shows the canvas's picture and reports the
// mouse in field coordinates.
#pragma once

#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/imagecanvas.h"

class WaylandPresentation;

class FieldLabel final : public QWidget {
public:
    explicit FieldLabel(QWidget* parent = nullptr);
    ~FieldLabel() override;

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
    FrameFate FateOf(std::uint64_t frame, int waitMs);

    ImageCanvas canvas_;
    QRegion unshown_;  // drawn on the canvas, not yet put on the screen
    // The compositor's word on each picture, where it gives one (Wayland).
    std::unique_ptr<WaylandPresentation> presentation_;
    bool presentationAsked_ = false;
    std::uint64_t lastFrame_ = 0;  // the picture the last PresentNow handed over
    std::map<std::uint64_t, std::uint64_t> successors_;  // each picture's next commit
};
