#include <gtest/gtest.h>

#include <QRegion>

#include "game/field.h"
#include "qt/imagecanvas.h"

void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

Color At(const ImageCanvas& c, int x, int y) { return c.Image().pixel(x, y) & 0xFFFFFF; }

bool AnyPixel(const ImageCanvas& c, QRect r, Color color) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (At(c, x, y) == color) return true;
    return false;
}

TEST(ImageCanvas, SquareLeavesAWhiteLineRightAndBelow) {
    ImageCanvas canvas(500, 450);
    PaintSquare(canvas, {100, 125, 100, 0}, clBlue, "");
    EXPECT_EQ(At(canvas, 100, 125), clBlue);
    EXPECT_EQ(At(canvas, 198, 223), clBlue);
    EXPECT_EQ(At(canvas, 199, 150), clWhite);
    EXPECT_EQ(At(canvas, 150, 224), clWhite);
    EXPECT_EQ(At(canvas, 99, 150), clWhite);
}

TEST(ImageCanvas, CaptionIsYellowOnABoxOfTheSquaresColour) {
    ImageCanvas canvas(500, 450);
    PaintSquare(canvas, {100, 125, 100, 0}, clRed, "0");
    EXPECT_TRUE(AnyPixel(canvas, QRect(103, 130, 20, 20), clYellow));
    EXPECT_FALSE(AnyPixel(canvas, QRect(130, 160, 60, 60), clYellow));
    // The canvas keeps the caption's font for later texts.
    EXPECT_TRUE(canvas.Font().bold());
    EXPECT_EQ(canvas.Font().pixelSize(), 19);
    EXPECT_EQ(canvas.FontColor(), clYellow);
}

TEST(ImageCanvas, TextStandsOnAnOpaqueBoxAndIsClippedToTheField) {
    ImageCanvas canvas(200, 100);
    canvas.SetBrushColor(clLime);
    canvas.SetFontColor(clRed);
    canvas.SetFontSize(40);
    canvas.TextOut(150, 60, "Квадрикс"_w);
    EXPECT_EQ(At(canvas, 150, 61), clLime);
    EXPECT_EQ(At(canvas, 199, 99), clLime);  // the box runs on past the field's edge
    EXPECT_TRUE(AnyPixel(canvas, QRect(150, 60, 50, 40), clRed));
}

TEST(ImageCanvas, RepaintWhitensAtOnceAndRestoresTheFieldFont) {
    ImageCanvas canvas(500, 450);
    QRegion changed;
    canvas.OnChanged([&](const QRect& area) { changed += area; });
    PaintSquare(canvas, {0, 0, 100, 0}, clBlue, "12");
    canvas.Repaint();
    EXPECT_TRUE(changed.contains(canvas.Image().rect()));
    EXPECT_EQ(At(canvas, 50, 50), clWhite);
    EXPECT_FALSE(canvas.Font().bold());
    EXPECT_EQ(canvas.Font().pixelSize(), 11);
    EXPECT_EQ(canvas.FontColor(), clBlack);
}

// What the field puts on the screen at once is the area each drawing reports:
// every pixel a drawing changed must lie inside it.
TEST(ImageCanvas, EachDrawingReportsEveryPixelItChanged) {
    ImageCanvas canvas(500, 450);
    QRegion changed;
    canvas.OnChanged([&](const QRect& area) { changed += area; });
    PaintSquare(canvas, {40, 30, 90, 0}, clFuchsia, "1234");
    canvas.SetFontSize(40);
    canvas.SetFontColor(clRed);
    canvas.SetBrushColor(clLime);
    canvas.TextOut(200, 300, "Квадрикс"_w);
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (At(canvas, x, y) != clWhite) ASSERT_TRUE(changed.contains(QPoint(x, y))) << x << ", " << y;
}

// On a scaled screen the field keeps its coordinates and gets that many more
// pixels, so its numbers are drawn as sharply as the window's own texts.
TEST(ImageCanvas, AScaledFieldDrawsWithMorePixelsInTheSameCoordinates) {
    struct Drawn {
        QRect square;  // in the image's pixels
        int textHeight;
    };
    auto draw = [](qreal ratio) {
        ImageCanvas canvas(1, 1);
        canvas.Resize(500, 450, ratio);
        EXPECT_EQ(canvas.Width(), 500);
        EXPECT_EQ(canvas.Height(), 450);
        EXPECT_EQ(canvas.Image().size(), QSize(qRound(500 * ratio), qRound(450 * ratio)));
        PaintSquare(canvas, {40, 30, 90, 0}, clBlue, "");
        canvas.SetFontSize(20);
        canvas.SetFontColor(clBlack);
        canvas.SetBrushColor(clWhite);
        canvas.TextOut(300, 300, "8");
        Drawn d{QRect(), 0};
        int top = -1, bottom = -1;
        const QImage& img = canvas.Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const Color c = img.pixel(x, y) & 0xFFFFFF;
                if (c == clBlue) d.square |= QRect(x, y, 1, 1);
                if (x >= 300 * ratio && y >= 300 * ratio && c != clWhite) {
                    if (top < 0) top = y;
                    bottom = y;
                }
            }
        d.textHeight = bottom - top + 1;
        return d;
    };
    const Drawn one = draw(1), two = draw(2);
    EXPECT_EQ(one.square, QRect(40, 30, 89, 89));  // (right, bottom) lies outside
    EXPECT_EQ(two.square, QRect(80, 60, 178, 178));
    EXPECT_NEAR(two.textHeight, 2 * one.textHeight, 2);  // drawn at twice the size, not stretched later
}

}  // namespace
