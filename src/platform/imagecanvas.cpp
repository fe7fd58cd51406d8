/*
 * Draws rectangles and text into an RGB image with a pen, brush and font that last from call to
 * call. Each drawing, and each Repaint or Resize, ends by reporting the changed area, which is how
 * a widget learns what to show.
 */
#include "platform/imagecanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "platform/fonts.h"

namespace {
// Only the red, green and blue bits are used, so the empty top byte does not make the colour
// transparent.
QColor ToQColor(Color c) { return QColor::fromRgb(static_cast<QRgb>(c)); }
constexpr int kFieldFontPoints = 8;
}  // namespace

ImageCanvas::ImageCanvas(int width, int height) : image_(width, height, QImage::Format_RGB32) { Repaint(); }

// A QFont takes only pixel sizes above zero.
int ImageCanvas::PointsToPixelsChecked(int points) { return std::max(1, PointsToPixels(points)); }

void ImageCanvas::Resize(int width, int height) {
    // A new QImage holds undefined pixels until Repaint fills it.
    image_ = QImage(width, height, QImage::Format_RGB32);
    Repaint();
}

void ImageCanvas::Repaint() {
    image_.fill(Qt::white);
    // The whole font is replaced, so an earlier size or bold setting ends here, while pen and
    // brush stay.
    font_ = DesignFont(PointsToPixels(kFieldFontPoints));
    fontColor_ = clBlack;
    Changed(image_.rect());
}

std::optional<double> ImageCanvas::Present() {
    if (!present_) return std::nullopt;
    return present_();
}

void ImageCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    QPainter p(&image_);
    p.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(brushColor_));
    if (penWidth_ > 0) {
        // The outline runs along the inside of the figure's edge.
        QPen pen(ToQColor(penColor_));
        pen.setWidth(penWidth_);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Qt draws a one-pixel outline one pixel wider and higher than its rectangle. From left 10
        // to right 20 the width passed is 9, and the columns touched are 10 to 19.
        p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    }
    Changed(QRect(left, top, right - left, bottom - top));
}

void ImageCanvas::TextOut(int x, int y, std::string_view text) {
    const QString s = cp1251::ToQString(text);
    QPainter p(&image_);
    p.setFont(font_);
    const QFontMetrics fm(font_, &image_);
    const QRect box(x, y, fm.horizontalAdvance(s), fm.height());
    p.fillRect(box, ToQColor(brushColor_));
    p.setPen(ToQColor(fontColor_));
    // Qt places text by its baseline, while y is the top of the box, so the ascent is added.
    p.drawText(QPoint(x, y + fm.ascent()), s);
    // Letters may reach a little beyond their box.
    Changed(box.united(fm.boundingRect(s).translated(x, y + fm.ascent())).adjusted(-2, -2, 2, 2));
}
