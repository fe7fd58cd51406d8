// A field canvas that draws into an image the field shows. The image is the
// field's picture: a window passing over it takes nothing away.
#pragma once

#include <QFont>
#include <QImage>
#include <functional>

#include "game/canvas.h"

class ImageCanvas final : public FieldCanvas {
public:
    ImageCanvas(int width, int height);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetPenColor(Color c) override { penColor_ = c; }
    void SetPenWidth(int w) override { penWidth_ = w; }
    void SetBrushColor(Color c) override { brushColor_ = c; }
    void SetFontColor(Color c) override { fontColor_ = c; }
    void SetFontSize(int points) override { font_.setPixelSize(PointsToPixelsChecked(points)); }
    void SetFontBold(bool bold) override { font_.setBold(bold); }
    void Rectangle(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, std::string_view text) override;
    void Repaint() override;

    // The image holds pixelRatio device pixels for every pixel of the field,
    // so that on a scaled screen the field is as sharp as the window's own
    // texts; everything is drawn in the field's own coordinates.
    void Resize(int width, int height, qreal pixelRatio = 1);
    // A new ratio keeps the picture, scaled, until the next drawing.
    void SetPixelRatio(qreal pixelRatio);
    const QImage& Image() const { return image_; }
    const QFont& Font() const { return font_; }
    Color FontColor() const { return fontColor_; }
    // Told after every drawing, with the part of the image it changed, so the
    // widget can show it (and the screen put it on the display when the game
    // presents it).
    void OnChanged(std::function<void(const QRect&)> f) { changed_ = std::move(f); }

private:
    static int PointsToPixelsChecked(int points);
    void Changed(const QRect& area) {
        if (changed_) changed_(area);
    }

    QImage image_;
    int width_ = 0, height_ = 0;
    QFont font_;
    Color penColor_ = clBlack;
    int penWidth_ = 1;
    Color brushColor_ = clWhite;
    Color fontColor_ = clBlack;
    std::function<void(const QRect&)> changed_;
};
