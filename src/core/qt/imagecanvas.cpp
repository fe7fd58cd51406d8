/*
 * Paints rectangles and text into a QImage and reports the area each drawing touched, in field
 * coordinates, through Changed. The image's device pixel ratio makes QPainter map those
 * coordinates to device pixels, so width_ and height_ stay the field's size at any ratio. Repaint
 * resets the font and its colour but leaves pen and brush as they were set.
 */
#include "qt/imagecanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "qt/cp1251qt.h"
#include "qt/fonts.h"

namespace {
QColor ToQColor(Color c) { return QColor::fromRgb(static_cast<QRgb>(c)); }
constexpr int kFieldFontPoints = 8;
}  // namespace

ImageCanvas::ImageCanvas(int width, int height) { Resize(width, height); }

// QFont refuses a pixel size of zero or less, so at least one pixel is asked for.
int ImageCanvas::PointsToPixelsChecked(int points) { return std::max(1, PointsToPixels(points)); }

void ImageCanvas::Resize(int width, int height, qreal pixelRatio) {
    width_ = width;
    height_ = height;
    // A field of 100 by 50 at ratio 1.5 gets 150 by 75 device pixels. A new QImage's memory is
    // uninitialised until Repaint fills it.
    image_ = QImage(qRound(width * pixelRatio), qRound(height * pixelRatio), QImage::Format_RGB32);
    image_.setDevicePixelRatio(pixelRatio);
    Repaint();
}

void ImageCanvas::SetPixelRatio(qreal pixelRatio) {
    if (qFuzzyCompare(pixelRatio, image_.devicePixelRatio())) return;
    image_ = image_.scaled(qRound(width_ * pixelRatio), qRound(height_ * pixelRatio), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    image_.setDevicePixelRatio(pixelRatio);
    Changed(QRect(0, 0, width_, height_));
}

void ImageCanvas::Repaint() {
    image_.fill(Qt::white);
    font_ = DesignFont(PointsToPixels(kFieldFontPoints));
    fontColor_ = clBlack;
    Changed(QRect(0, 0, width_, height_));
}

void ImageCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    QPainter p(&image_);
    p.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(brushColor_));
    if (penWidth_ > 0) {
        // The outline runs along the inside of the figure's edge; drawn as
        // four bands, it stays inside at any pixel ratio of the image.
        const QColor pen = ToQColor(penColor_);
        // A pen wider than the figure is cut to it: width 5 on a 3 by 10 rectangle becomes 3.
        const int w = right - left, h = bottom - top, pw = std::min({penWidth_, w, h});
        p.fillRect(QRect(left, top, w, pw), pen);
        p.fillRect(QRect(left, bottom - pw, w, pw), pen);
        p.fillRect(QRect(left, top, pw, h), pen);
        p.fillRect(QRect(right - pw, top, pw, h), pen);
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
    // drawText places the baseline, so the ascent is added to keep y at the box's top.
    p.drawText(QPoint(x, y + fm.ascent()), s);
    // Letters may reach a little beyond their box.
    Changed(box.united(fm.boundingRect(s).translated(x, y + fm.ascent())).adjusted(-2, -2, 2, 2));
}
