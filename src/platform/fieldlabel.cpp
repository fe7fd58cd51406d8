/*
 * Shows the picture of an ImageCanvas and hands mouse presses and moves to callbacks. Drawing
 * changes the image at once and only asks for a repaint; paintEvent later copies the part that
 * needs it.
 */
#include "platform/fieldlabel.h"

#include <QMouseEvent>
#include <QPainter>

FieldLabel::FieldLabel(QWidget* parent) : QWidget(parent), canvas_(1, 1) {
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    // Qt then skips clearing the background, so the image has to cover the whole widget;
    // SetFieldSize gives both the same size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The picture is complete after every drawing; the screen catches up in
    // the next paint.
    canvas_.OnChanged([this] { update(); });
}

void FieldLabel::SetFieldSize(int width, int height) {
    setFixedSize(width, height);
    canvas_.Resize(width, height);
}

void FieldLabel::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.drawImage(e->rect(), canvas_.Image(), e->rect());
}

void FieldLabel::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown) OnMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
}

void FieldLabel::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}
