// What the game logic needs from around it. The window gives it the real
// things; the tests give it a manual clock, scripted numbers and an image.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/cp1251.h"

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
    // Puts what has been drawn on the screen now and answers the monotonic
    // milliseconds at which the screen had it. A canvas that is on no screen
    // answers nothing, and the caller's clock stands in.
    virtual std::optional<double> Present() { return std::nullopt; }
};

// A message timer: switching it off and on, or a new period, restarts its count.
class GameTimer {
public:
    virtual ~GameTimer() = default;
    virtual void SetEnabled(bool on) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetInterval(int ms) = 0;
    virtual int Interval() const = 0;
};

// The game window around the field.
class GameHost {
public:
    virtual ~GameHost() = default;
    virtual bool Visible() const = 0;
    // The modal name prompt; empty when nothing was confirmed.
    virtual Text AskName() = 0;
    virtual void SetLabel2(std::string_view text) = 0;
    virtual void SetLabel3(std::string_view text) = 0;
    // One line for the history file; whether it got there is not asked.
    virtual void AppendHistory(std::string_view line) = 0;
};
