// The game's rules that need no picture: how many squares a game lights and
// how the pause between them wanders. They run wherever the game logic is
// built, Windows included, on a field that draws nothing.
#include "support/gamefixture.h"

namespace {

using Rules = GameFixture<BlankCanvas>;

TEST_F(Rules, ThePauseWandersButNeverDropsBelowFifty) {
    settings.GapMs = 60;
    game.Timer1Timer();  // the welcome
    random.Add({0});
    game.N2Click();
    random.Add({0, 0});  // 60 - 50 = 10: raised to 50
    game.Timer1Timer();
    EXPECT_EQ(game.CurrentGapMs(), 50);
    clock.Advance(400);
    game.Timer1Timer();
    EXPECT_EQ(timer.Interval(), 50);
    random.Add({1, 99});  // 50 + 49
    game.Timer1Timer();
    EXPECT_EQ(game.CurrentGapMs(), 99);
}

struct FlashCountCase {
    int squares, draw, flashes;
};

void PrintTo(const FlashCountCase& c, std::ostream* os) { *os << c.squares << " squares, draw " << c.draw; }

class FlashCount : public GameFixture<BlankCanvas>, public testing::WithParamInterface<FlashCountCase> {};

TEST_P(FlashCount, AtLeastATenthStaysDark) {
    settings = {GetParam().squares, 300, 300};
    random.Add({GetParam().draw});
    game.N2Click();
    EXPECT_EQ(game.FlashesLeft(), GetParam().flashes);
}

INSTANTIATE_TEST_SUITE_P(Table, FlashCount,
                         testing::Values(FlashCountCase{5, 0, 3}, FlashCountCase{5, 2, 5}, FlashCountCase{5, 4, 5},
                                         FlashCountCase{6, 0, 3}, FlashCountCase{6, 5, 6}, FlashCountCase{10, 6, 9},
                                         FlashCountCase{10, 9, 9}, FlashCountCase{100, 0, 3},
                                         FlashCountCase{100, 87, 90}, FlashCountCase{100, 99, 90}));

}  // namespace
