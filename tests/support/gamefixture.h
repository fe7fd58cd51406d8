// A game wired to the stand-ins of its ports, to be driven tick by tick: a
// manual clock and timer, scripted numbers, a host that notes what it is
// told, a screen that shows each picture as the test says, and a canvas of the test's choosing, made the size of the game
// window's field (a real image whose pixels the test reads, a recording one,
// or a blank one where the picture does not matter). The player answers the
// name prompt with "Вася". The game reads the settings as it plays: a test
// sets them before it starts a game.
#pragma once

#include <gtest/gtest.h>

#include "game/gamelogic.h"
#include "support/fakes.h"

template <class Canvas>
class GameFixture : public testing::Test {
protected:
    GameFixture() { host.name = "Вася"_w; }

    Canvas canvas{500, 450};
    ManualTimer timer;
    ManualClock clock;
    ManualScreen screen{clock};
    ScriptedRandom random;
    RecordingHost host;
    Settings settings;
    GameLogic game{canvas, screen, timer, clock, random, host, settings, "Квадрикс"_w};
};
