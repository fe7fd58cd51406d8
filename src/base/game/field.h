// The squares of one game: their grid, their drawing and hit testing.
#pragma once

#include <cstdint>
#include <vector>

#include "game/ports.h"

struct TSquare {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Size = 0;
    std::int32_t DurationMs = 0;  // 0: not lit in this game
};

using SquareList = std::vector<TSquare>;

// Where the window's parts go for a field of the given size.
struct FieldLayout {
    int fieldWidth, fieldHeight;
    int sideTextLeft;
    int clientWidth, clientHeight;
};
FieldLayout LayoutField(std::int32_t width, std::int32_t height);

// count squares (at least one) in a centred grid, numbered column by column.
SquareList BuildSquares(std::int32_t count, std::int32_t fieldWidth, std::int32_t fieldHeight);

void PaintSquare(FieldCanvas& canvas, const TSquare& square, Color color, std::string_view caption);
// The same with a frame of another colour along the inside of its edge,
// narrow enough to leave the caption's place free.
void PaintFramedSquare(FieldCanvas& canvas, const TSquare& square, Color color, Color frame, std::string_view caption);

// Index of the first square whose cell holds the point, or -1.
std::int32_t SquareAt(const SquareList& squares, std::int32_t x, std::int32_t y);

// The right answer: the square lit longest; among equal times the lowest
// index; 0 when none was lit or there are no squares.
std::size_t RightSquare(const SquareList& squares);
