// A field canvas that draws into an image the field shows. The image is the
// field's picture: a window passing over it takes nothing away.
#pragma once

#include <QFont>
#include <QImage>
#include <functional>

#include "game/ports.h"

class ImageCanvas final : public FieldCanvas {
public:
    ImageCanvas(int width, int height);

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void SetPenColor(Color c) override { penColor_ = c; }
    void SetPenWidth(int w) override { penWidth_ = w; }
    void SetBrushColor(Color c) override { brushColor_ = c; }
    void SetFontColor(Color c) override { fontColor_ = c; }
    void SetFontSize(int points) override { font_.setPixelSize(PointsToPixelsChecked(points)); }
    void SetFontBold(bool bold) override { font_.setBold(bold); }
    void Rectangle(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, std::string_view text) override;
    void Repaint() override;
    std::optional<double> Present() override;

    void Resize(int width, int height);
    const QImage& Image() const { return image_; }
    const QFont& Font() const { return font_; }
    Color FontColor() const { return fontColor_; }
    // Told after every drawing, with the part of the image it changed, so the
    // widget can show it.
    void OnChanged(std::function<void(const QRect&)> f) { changed_ = std::move(f); }
    // What Present does: the widget puts the picture on the screen and answers
    // when the screen had it.
    void OnPresent(std::function<double()> f) { present_ = std::move(f); }

private:
    static int PointsToPixelsChecked(int points);
    void Changed(const QRect& area) {
        if (changed_) changed_(area);
    }

    QImage image_;
    QFont font_;
    Color penColor_ = clBlack;
    int penWidth_ = 1;
    Color brushColor_ = clWhite;
    Color fontColor_ = clBlack;
    std::function<void(const QRect&)> changed_;
    std::function<double()> present_;
};
