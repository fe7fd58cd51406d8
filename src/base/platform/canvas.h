// Colours and the canvas a field is drawn on: the game draws through it,
// the window shows it, the tests read it.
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

// What the screen did with a picture Present handed it, as the screen tells
// it later (Wayland's presentation feedback).
struct FrameFate {
    enum class Kind {
        Untold,     // the screen tells nothing of its pictures: Present's time stands
        Pending,    // not shown yet, nor given up
        Shown,      // shown first at `at`
        Discarded,  // never shown: replaced or dropped before a refresh took it
    };
    Kind kind = Kind::Untold;
    double at = 0;  // monotonic milliseconds of the refresh that first showed it
};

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
    // The picture the last Present handed over, to ask about later; 0 where
    // the screen will tell no more than Present did.
    virtual std::uint64_t LastFrame() const { return 0; }
    // What became of that picture, as far as the screen has told; waiting
    // for its word up to waitMs while it is still Pending.
    virtual FrameFate FateOf(std::uint64_t /*frame*/, int /*waitMs*/) { return {}; }
};
