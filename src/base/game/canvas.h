// Colours and the canvas a field is drawn on: the game draws through it,
// the window shows it, the tests read it. What reaches the screen, and when,
// is the screen's (game/screenport.h).
#pragma once

#include <cstdint>

#include "text/cp1251.h"

// A colour as 0xRRGGBB.
using Color = std::uint32_t;
inline constexpr Color clWhite = 0xFFFFFF;
inline constexpr Color clBlack = 0x000000;
inline constexpr Color clBlue = 0x0000FF;
inline constexpr Color clFuchsia = 0xFF00FF;
inline constexpr Color clYellow = 0xFFFF00;
inline constexpr Color clLime = 0x00FF00;
inline constexpr Color clRed = 0xFF0000;
inline constexpr Color clGreen = 0x008000;

// The playing field's canvas. It keeps one pen, brush and font between
// drawings; setting a brush colour makes text opaque on a box of it.
class FieldCanvas {
public:
    virtual ~FieldCanvas() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetPenColor(Color c) = 0;
    virtual void SetPenWidth(int w) = 0;
    virtual void SetBrushColor(Color c) = 0;
    virtual void SetFontColor(Color c) = 0;
    virtual void SetFontSize(int points) = 0;
    virtual void SetFontBold(bool bold) = 0;
    // Outline in the pen, filled with the brush; (right, bottom) lies outside.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    // The whole field white at once, and the field's own font back.
    virtual void Repaint() = 0;
};
