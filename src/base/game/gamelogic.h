// The game: welcome screen, the show of flashes with their measured times,
// the answer, the judging and the result banners.
#pragma once

#include <cstdint>
#include <vector>

#include "game/field.h"
#include "game/ports.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "settings/settings.h"

enum class GameState { Welcome, Show, Answer, Victory, Defeat };

// One flash of the current game as the screen showed it, in monotonic ms.
struct Flash {
    std::int32_t Index = -1;
    double ShownAt = 0;
    double GoneAt = 0;
};

class GameLogic {
public:
    GameLogic(FieldCanvas& canvas, GameTimer& timer, const Clock& clock, Random& random, GameHost& host,
              const Settings& settings, std::string_view title);

    // Entry points from the game window.
    void Timer1Timer();
    void N2Click();
    void Label1MouseMove(std::int32_t x, std::int32_t y);
    void Label1MouseDown(std::int32_t x, std::int32_t y);
    // A dialog is about to open: the game, if any, is abandoned.
    void BackToWelcome() { GameState_ = GameState::Welcome; }

    GameState State() const { return GameState_; }
    const Text& PlayerName() const { return PlayerName_; }
    std::int32_t FlashesLeft() const { return FlashesLeft_; }
    std::int32_t CurrentGapMs() const { return CurrentGapMs_; }
    bool SquareLit() const { return SquareLit_; }
    std::int32_t ActiveIndex() const { return ActiveIndex_; }
    const SquareList& Squares() const { return Squares_; }
    const std::vector<Flash>& Flashes() const { return Flashes_; }

    // The pause before the next flash: the current one moved by -50 to +49 ms,
    // never below 50.
    std::int32_t NextGap();

private:
    void WelcomeStep();
    void ShowStep();
    void AnswerStep();
    void VictoryStep();
    void DefeatStep();
    void ResultBanner(Color font, Color box, int points, std::string_view banner, std::string_view status);
    void PaintAll(Color color);
    // Puts the field's changes on the screen; the moment it had them.
    double ShownAt();

    FieldCanvas& canvas_;
    GameTimer& timer_;
    const Clock& clock_;
    Random& random_;
    GameHost& host_;
    const Settings& settings_;
    Text title_;

    GameState GameState_ = GameState::Welcome;
    Text PlayerName_;
    std::int32_t FlashesLeft_ = 0;
    std::int32_t CurrentGapMs_ = 0;
    bool SquareLit_ = false;
    std::int32_t ActiveIndex_ = -1;
    double LitStart_ = 0;  // monotonic milliseconds, as the screen showed it
    double LitUntil_ = 0;
    SquareList Squares_;
    std::vector<Flash> Flashes_;
};
