#include "game/field.h"

#include <algorithm>
#include <cmath>

FieldLayout LayoutField(std::int32_t width, std::int32_t height) {
    return {width, height, width + 4, std::max(250, width) + 300, std::max(120, height)};
}

SquareList BuildSquares(std::int32_t count, std::int32_t fieldWidth, std::int32_t fieldHeight) {
    const std::int32_t n = std::max(count, 1);
    auto columns = static_cast<std::int32_t>(std::sqrt(static_cast<double>(n)));
    if (columns * columns < n) ++columns;
    std::int32_t rows = n / columns;
    if (columns * rows < n) ++rows;
    const std::int32_t size = std::min(fieldHeight / rows, 100);
    const std::int32_t x0 = (fieldWidth - columns * size) / 2;
    const std::int32_t y0 = (fieldHeight - rows * size) / 2;

    SquareList squares(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        squares[static_cast<std::size_t>(i)] = {x0 + (i / rows) * size, y0 + (i % rows) * size, size, 0};
    return squares;
}

namespace {
// The caption stands 3 pixels in from the left edge: a frame this wide
// meets its box and is not cut by it.
constexpr int kFrameWidth = 3;

void Paint(FieldCanvas& canvas, const TSquare& square, Color color, Color pen, int penWidth, std::string_view caption) {
    canvas.SetPenColor(pen);
    canvas.SetPenWidth(penWidth);
    canvas.SetBrushColor(color);
    canvas.Rectangle(square.Left, square.Top, square.Left + square.Size - 1, square.Top + square.Size - 1);
    canvas.SetFontColor(clYellow);
    canvas.SetFontSize(14);
    canvas.SetFontBold(true);
    if (!caption.empty()) canvas.TextOut(square.Left + 3, square.Top + 5, caption);
}
}  // namespace

void PaintSquare(FieldCanvas& canvas, const TSquare& square, Color color, std::string_view caption) {
    Paint(canvas, square, color, color, 1, caption);
}

void PaintFramedSquare(FieldCanvas& canvas, const TSquare& square, Color color, Color frame, std::string_view caption) {
    Paint(canvas, square, color, frame, kFrameWidth, caption);
}

std::int32_t SquareAt(const SquareList& squares, std::int32_t x, std::int32_t y) {
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const TSquare& s = squares[i];
        if (s.Left <= x && x < s.Left + s.Size && s.Top <= y && y < s.Top + s.Size) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::size_t RightSquare(const SquareList& squares) {
    std::size_t best = 0;
    std::int32_t longest = 0;
    for (std::size_t i = 0; i < squares.size(); ++i)
        if (squares[i].DurationMs > longest) {
            best = i;
            longest = squares[i].DurationMs;
        }
    return best;
}
