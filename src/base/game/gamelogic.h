// The game: welcome screen, the show of flashes with their measured times,
// the answer, the judging and the result banners.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "game/field.h"
#include "game/ports.h"
#include "settings/settings.h"
#include "system/clock.h"
#include "system/random.h"

enum class GameState { Welcome, Show, Answer, Victory, Defeat };

// Lit times often come in whole refreshes of the screen, so several squares
// share the longest; the lowest number is right, and the key hints say so in
// a line of their own after the answer.
inline constexpr std::string_view kEqualTimesRule = "Равны! Верен меньший номер"_w;

// One flash of the current game as the screen showed it, in monotonic ms.
struct Flash {
    std::int32_t index = -1;
    double shownAt = 0;
    double goneAt = 0;
    // The pictures of its two edges, for the screen's later word on them.
    std::uint64_t shownFrame = 0;
    std::uint64_t goneFrame = 0;
    // How the two times are known: the less sure of the two edges'.
    TimeSource source = TimeSource::Sent;
};

// What a click in the answer decided: every square with its measured time,
// the flashes as the screen showed them, the square lit longest and the one
// clicked (-1 between the squares).
struct Judgement {
    SquareList squares;
    std::vector<Flash> flashes;
    std::size_t right = 0;
    std::int32_t chosen = -1;

    bool Won() const { return static_cast<std::int32_t>(right) == chosen; }
    // Every flash's times come from the screen's own word (presented, or a
    // bare X server's), none only from their sending.
    bool TimesConfirmed() const {
        for (const Flash& f : flashes)
            if (f.source == TimeSource::Sent) return false;
        return true;
    }
};

class GameLogic {
public:
    GameLogic(FieldCanvas& canvas, Screen& screen, GameTimer& timer, const Clock& clock, Random& random, GameHost& host,
              const Settings& settings, std::string_view title);

    // Entry points from the game window.
    void Timer1Timer();
    void N2Click();
    void Label1MouseMove(std::int32_t x, std::int32_t y);
    // Judges the answer; nothing outside the answer.
    std::optional<Judgement> Label1MouseDown(std::int32_t x, std::int32_t y);
    // A dialog is about to open: the game, if any, is abandoned.
    void BackToWelcome() {
        state_ = GameState::Welcome;
        restartWhenSeen_ = false;
    }
    // The field has gone from the screen (its window minimised or unmapped)
    // or come back. A show the player could not watch times nothing: it
    // stops, and starts again from a new grid once the field is seen.
    void FieldHidden();
    void FieldSeen();
    bool WaitingToBeSeen() const { return restartWhenSeen_; }

    GameState State() const { return state_; }
    const Text& PlayerName() const { return playerName_; }
    std::int32_t FlashesLeft() const { return flashesLeft_; }
    std::int32_t CurrentGapMs() const { return currentGapMs_; }
    bool SquareLit() const { return squareLit_; }
    const SquareList& Squares() const { return squares_; }
    const std::vector<Flash>& Flashes() const { return flashes_; }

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
    // Takes each edge's time from the screen where it has told one. False
    // when an edge was never shown: the show was not what the player saw.
    bool TakePresentedTimes();
    // The time shown on a square after the answer.
    Text TimeCaption(std::size_t square) const;
    // Another square lit exactly as long as the right one.
    bool EqualToRight(std::size_t square, std::size_t right) const;
    // A judged square in its colour with its time, marked when it equals
    // the right one.
    void PaintJudged(std::size_t square, Color color, std::size_t right);
    // Puts the field's changes on the screen; answers the picture and the
    // best time known for it at once (the screen's, else its sending).
    std::pair<std::uint64_t, double> PresentEdge();

    FieldCanvas& canvas_;
    Screen& screen_;
    GameTimer& timer_;
    const Clock& clock_;
    Random& random_;
    GameHost& host_;
    const Settings& settings_;
    Text title_;

    GameState state_ = GameState::Welcome;
    Text playerName_;
    std::int32_t flashesLeft_ = 0;
    std::int32_t currentGapMs_ = 0;
    bool squareLit_ = false;
    std::int32_t activeIndex_ = -1;
    double litStart_ = 0;  // monotonic milliseconds, as the screen showed it
    double litUntil_ = 0;
    SquareList squares_;
    std::vector<Flash> flashes_;
    bool restartWhenSeen_ = false;
    Text hints_;              // Label3 as the welcome left it
    bool ruleShown_ = false;  // Label3 tells the rule of equal times
};
