// What the game logic needs from around it. The window gives it the real
// things; the tests give it a manual clock, scripted numbers and an image.
#pragma once

#include <optional>

#include "game/canvas.h"
#include "game/gametimer.h"
#include "game/screenport.h"
#include "text/cp1251.h"

// The game window around the field.
class GameHost {
public:
    virtual ~GameHost() = default;
    virtual bool Visible() const = 0;
    // The modal name prompt: the name, empty when nothing was confirmed, or
    // no answer at all when the program is ending (asked to stop while the
    // prompt stood).
    virtual std::optional<Text> AskName() = 0;
    virtual void SetLabel2(std::string_view text) = 0;
    virtual void SetLabel3(std::string_view text) = 0;
    // One line for the history file; whether it got there is not asked.
    virtual void AppendHistory(std::string_view line) = 0;
};
