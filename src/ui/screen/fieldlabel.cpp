#include "screen/fieldlabel.h"

#include <QMouseEvent>
#include <QPainter>

FieldLabel::FieldLabel(QWidget* parent) : QWidget(parent), canvas_(1, 1) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The picture is complete after every drawing; the screen catches up in
    // the next paint, or at once when the game presents it.
    canvas_.OnChanged([this](const QRect& area) {
        unshown_ += area;
        update(area);
    });
}

QWindow* FieldLabel::Window() const { return window()->windowHandle(); }

// A flash is timed by what the player saw, so the changed part goes to the
// window now rather than when the event loop gets to it.
void FieldLabel::PaintChanges() {
    if (HasChanges()) repaint(unshown_);
    unshown_ = QRegion();
}

void FieldLabel::SetFieldSize(int width, int height) {
    setFixedSize(width, height);
    canvas_.Resize(width, height, devicePixelRatioF());
}

void FieldLabel::paintEvent(QPaintEvent* e) {
    // A window moved to a screen of another scale brings its picture along.
    canvas_.SetPixelRatio(devicePixelRatioF());
    const QRect area = e->rect();
    const qreal r = canvas_.Image().devicePixelRatio();
    QPainter p(this);
    p.drawImage(QRectF(area), canvas_.Image(), QRectF(area.x() * r, area.y() * r, area.width() * r, area.height() * r));
}

void FieldLabel::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown) OnMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
}

void FieldLabel::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}
