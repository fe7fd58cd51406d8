#include <algorithm>
#include <map>

#include "qt/imagecanvas.h"
#include "support/gamefixture.h"

namespace {

const Text kCr = "\r";

class Game : public GameFixture<ImageCanvas> {
protected:
    Color CentreOf(int i) const {
        const TSquare& s = game.Squares()[static_cast<std::size_t>(i)];
        return canvas.Image().pixel(s.Left + s.Size / 2, s.Top + s.Size / 2) & 0xFFFFFF;
    }
    // Lights the square (after drawing the given numbers first), keeps it lit
    // for litMs and puts it out; the pause stays as it was.
    void Flash(std::initializer_list<int> draws, double litMs) {
        random.Add(draws);
        random.Add({50});  // NextGap: no change
        game.Timer1Timer();
        ASSERT_TRUE(game.SquareLit());
        ASSERT_EQ(timer.Interval(), 10);
        clock.Advance(litMs);
        game.Timer1Timer();
        ASSERT_FALSE(game.SquareLit());
    }
    // Welcome, then a new game whose flash count comes from the draw.
    void StartGame(int flashDraw) {
        game.Timer1Timer();
        random.Add({flashDraw});
        game.N2Click();
    }
};

TEST_F(Game, WelcomeAsksTheNameOnceAndWritesItsLine) {
    game.Timer1Timer();
    EXPECT_EQ(host.prompts, 1);
    EXPECT_EQ(game.PlayerName(), Text("Вася"_w));
    ASSERT_EQ(host.history.size(), 1u);
    EXPECT_EQ(host.history[0], Text("Вася :> 15.12.2026 21:07:09"_w));
    EXPECT_EQ(host.label2, Text("Вася!"_w) + kCr + Text("Выберите действие!"_w));
    EXPECT_EQ(host.label3, Text("F2 - новая игра"_w) + kCr + Text("F5 - параметры игры"_w));
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.restarts, 2);  // off around the prompt, on again
    // The title stands red on lime at (65, 195).
    EXPECT_EQ(canvas.Image().pixel(66, 196) & 0xFFFFFF, clLime);

    game.Timer1Timer();
    EXPECT_EQ(host.prompts, 1);
    EXPECT_EQ(host.history.size(), 1u);
}

TEST_F(Game, AFailingHistoryLeavesTheTimerRunning) {
    host.historyFails = true;
    EXPECT_THROW(game.Timer1Timer(), std::bad_alloc);
    EXPECT_TRUE(timer.Enabled());  // or no square would ever light again
}

TEST_F(Game, AnEmptyNameBecomesIgrok) {
    host.name.clear();
    game.Timer1Timer();
    EXPECT_EQ(game.PlayerName(), Text("Игрок"_w));
    EXPECT_EQ(host.history[0].substr(0, 9), Text("Игрок :> "_w));
}

TEST_F(Game, AProgramEndingAtThePromptWritesNoNameLine) {
    host.ending = true;
    game.Timer1Timer();
    EXPECT_EQ(host.prompts, 1);
    EXPECT_TRUE(host.history.empty());  // no "Игрок" run that nobody played
    EXPECT_TRUE(timer.Enabled());
}

TEST_F(Game, HiddenWindowTicksDoNothing) {
    host.visible = false;
    game.Timer1Timer();
    EXPECT_EQ(host.prompts, 0);
    EXPECT_TRUE(host.label2.empty());
}

TEST_F(Game, WholeGameToVictory) {
    StartGame(0);  // 0 + 3 flashes
    EXPECT_EQ(game.State(), GameState::Show);
    EXPECT_EQ(game.FlashesLeft(), 3);
    EXPECT_EQ(timer.Interval(), 300);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(CentreOf(i), clBlue) << i;

    random.Add({4, 50});
    game.Timer1Timer();
    EXPECT_EQ(CentreOf(4), clFuchsia);
    EXPECT_EQ(host.label2, Text("Запомните длительность"_w) + kCr + Text("каждого квадрата!"_w));
    clock.Advance(300);  // not yet later than the earliest moment to go out
    game.Timer1Timer();
    EXPECT_TRUE(game.SquareLit());
    clock.Advance(4.5);
    game.Timer1Timer();
    EXPECT_EQ(CentreOf(4), clBlue);
    EXPECT_EQ(game.Squares()[4].DurationMs, 304);  // 304.5 goes to the even neighbour

    Flash({4, 4, 1}, 333);  // square 4 is not lit twice
    Flash({0}, 301.5);
    EXPECT_EQ(game.Squares()[0].DurationMs, 302);
    EXPECT_EQ(game.State(), GameState::Answer);
    EXPECT_EQ(timer.periods, (std::vector<int>{300, 10, 300, 10, 300, 10, 300}));

    // The pointer is answered at once, before the next tick.
    const TSquare& s1 = game.Squares()[1];
    game.Label1MouseMove(s1.Left + 1, s1.Top + 1);
    EXPECT_EQ(CentreOf(1), clYellow);
    EXPECT_EQ(CentreOf(0), clBlue);
    game.Timer1Timer();
    EXPECT_EQ(timer.Interval(), 100);
    EXPECT_EQ(host.label2, Text("Вася!"_w) + kCr + Text("Нажмите на квадрат!"_w));

    EXPECT_TRUE(game.Label1MouseDown(s1.Left + 50, s1.Top + 50)->Won());
    EXPECT_EQ(game.State(), GameState::Victory);
    EXPECT_EQ(host.history.back(), Text("   Победа!"_w));
    EXPECT_EQ(CentreOf(1), clLime);
    for (int i : {0, 2, 3, 4, 5}) EXPECT_EQ(CentreOf(i), clBlue) << i;

    game.Timer1Timer();
    EXPECT_EQ(host.label2, Text("Вася!"_w) + kCr + Text("Выбрали верно! УРА!"_w));
    EXPECT_EQ(canvas.Image().pixel(6, 1) & 0xFFFFFF, clLime);  // the banner's box
    EXPECT_EQ(host.history.size(), 2u);
}

TEST_F(Game, TieGoesToTheLowerIndexAndTheOtherIsADefeat) {
    StartGame(0);
    Flash({3}, 320);
    Flash({1}, 320);
    Flash({5}, 310);
    const TSquare& s3 = game.Squares()[3];
    const std::optional<Judgement> judged = game.Label1MouseDown(s3.Left + 10, s3.Top + 10);
    ASSERT_TRUE(judged);  // the judgement as the trace prints it
    EXPECT_EQ(judged->right, 1u);
    EXPECT_EQ(judged->chosen, 3);
    EXPECT_FALSE(judged->Won());
    EXPECT_EQ(judged->squares[3].DurationMs, 320);
    ASSERT_EQ(judged->flashes.size(), 3u);
    EXPECT_EQ(judged->flashes[2].index, 5);
    EXPECT_EQ(game.State(), GameState::Defeat);
    EXPECT_EQ(host.history.back(), Text("   Поражение! Правильный ответ 1 (320 мс), а не 3 (320 мс)!"_w));
    EXPECT_EQ(CentreOf(1), clLime);
    EXPECT_EQ(CentreOf(3), clRed);
    EXPECT_EQ(CentreOf(0), clBlue);

    game.Timer1Timer();
    EXPECT_EQ(host.label2, Text("Вася!"_w) + kCr + Text("Вы проиграли!"_w));
    EXPECT_EQ(canvas.Image().pixel(6, 1) & 0xFFFFFF, clRed);
}

// Squares lit exactly as long as the right one: the verdict and the history
// stay as the rule has them (the lowest number is right), and the answer
// shows why. The right square is lime; every other equal one keeps the
// colour its verdict gives it inside a lime frame (and "=" before its time,
// FieldTexts); the key hints say the rule in one more line. Times below the
// longest may be equal without anything shown.
struct EqualTimes {
    const char* name;
    std::vector<std::pair<int, double>> flashes;  // square, lit ms
    int pressed;                                  // -1: between the squares
    int right;
    std::vector<int> framed;
    const char* line;  // the history's, UTF-8
};

void PrintTo(const EqualTimes& c, std::ostream* os) { *os << c.name; }

class EqualLongest : public Game, public testing::WithParamInterface<EqualTimes> {
protected:
    Color FrameOf(int i) const {
        const TSquare& s = game.Squares()[static_cast<std::size_t>(i)];
        return canvas.Image().pixel(s.Left + 1, s.Top + s.Size / 2) & 0xFFFFFF;
    }
    static Text Hints() { return Text("F2 - новая игра"_w) + kCr + Text("F5 - параметры игры"_w); }
};

TEST_P(EqualLongest, MarksEveryEqualSquareAndSaysTheRule) {
    const EqualTimes c = GetParam();
    StartGame(static_cast<int>(c.flashes.size()) - 3);
    for (const auto& [square, ms] : c.flashes) Flash({square}, ms);
    ASSERT_EQ(game.State(), GameState::Answer);
    game.Timer1Timer();
    ASSERT_EQ(host.label3, Hints());

    int x = 0, y = 0;  // (0, 0) lies between the squares of 6
    if (c.pressed >= 0) {
        const TSquare& s = game.Squares()[static_cast<std::size_t>(c.pressed)];
        x = s.Left + s.Size / 2, y = s.Top + s.Size / 2;
    }
    const std::optional<Judgement> judged = game.Label1MouseDown(x, y);
    ASSERT_TRUE(judged);
    const bool won = c.pressed == c.right;
    EXPECT_EQ(judged->right, static_cast<std::size_t>(c.right));
    EXPECT_EQ(judged->Won(), won);
    EXPECT_EQ(game.State(), won ? GameState::Victory : GameState::Defeat);
    EXPECT_EQ(host.history.back(), cp1251::FromUtf8Exact(c.line).value());
    for (int i = 0; i < 6; ++i) {
        const Color verdict = i == c.right ? clLime : i == c.pressed ? clRed : clBlue;
        const bool framed = std::find(c.framed.begin(), c.framed.end(), i) != c.framed.end();
        EXPECT_EQ(CentreOf(i), verdict) << "square " << i;
        EXPECT_EQ(FrameOf(i), framed ? clLime : verdict) << "square " << i;
    }
    constexpr std::string_view kRule = "Равны! Верен меньший номер"_w;
    const Text rule = Hints() + kCr + kCr + Text(kRule);
    EXPECT_EQ(host.label3, c.framed.empty() ? Hints() : rule);

    // The result's own texts are the classic ones, and the rule stays with
    // them until the next game.
    game.Timer1Timer();
    EXPECT_EQ(host.label2, Text("Вася!"_w) + kCr + (won ? Text("Выбрали верно! УРА!"_w) : Text("Вы проиграли!"_w)));
    EXPECT_EQ(canvas.Image().pixel(6, 1) & 0xFFFFFF, won ? clLime : clRed);
    EXPECT_EQ(host.label3, c.framed.empty() ? Hints() : rule);
    random.Add({0});
    game.N2Click();
    EXPECT_EQ(host.label3, Hints());
}

INSTANTIATE_TEST_SUITE_P(
    Table, EqualLongest,
    testing::Values(EqualTimes{"TwoTheLowerPicked", {{3, 320}, {1, 320}, {5, 310}}, 1, 1, {3}, "   Победа!"},
                    EqualTimes{"TwoTheHigherPicked",
                               {{3, 320}, {1, 320}, {5, 310}},
                               3,
                               1,
                               {3},
                               "   Поражение! Правильный ответ 1 (320 мс), а не 3 (320 мс)!"},
                    EqualTimes{"ThreeTheMiddlePicked",
                               {{4, 330}, {0, 330}, {2, 330}, {5, 301}},
                               2,
                               0,
                               {2, 4},
                               "   Поражение! Правильный ответ 0 (330 мс), а не 2 (330 мс)!"},
                    EqualTimes{"TwoAndAPressBetween",
                               {{5, 320}, {2, 320}, {0, 301}},
                               -1,
                               2,
                               {5},
                               "   Поражение! Правильный ответ 2 (320 мс), а не -1 (0 мс)!"},
                    EqualTimes{"EqualBelowTheLongest", {{1, 310}, {2, 310}, {4, 320}}, 4, 4, {}, "   Победа!"},
                    EqualTimes{"NoneEqual",
                               {{0, 305}, {2, 303}, {4, 301}},
                               2,
                               0,
                               {},
                               "   Поражение! Правильный ответ 0 (305 мс), а не 2 (303 мс)!"}),
    [](const testing::TestParamInfo<EqualTimes>& info) { return std::string(info.param.name); });

TEST_F(Game, APressBetweenTheSquaresIsADefeatWithNoSquareNamed) {
    StartGame(0);
    Flash({0}, 305);
    Flash({2}, 303);
    Flash({4}, 301);
    EXPECT_EQ(game.Label1MouseDown(0, 0)->chosen, -1);
    EXPECT_EQ(game.State(), GameState::Defeat);
    EXPECT_EQ(host.history.back(), Text("   Поражение! Правильный ответ 0 (305 мс), а не -1 (0 мс)!"_w));
    EXPECT_EQ(CentreOf(0), clLime);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(CentreOf(i), clBlue) << i;
}

TEST_F(Game, MouseOutsideTheAnswerChangesNothing) {
    game.Timer1Timer();
    EXPECT_FALSE(game.Label1MouseDown(150, 175));
    game.Label1MouseMove(150, 175);
    random.Add({0});
    game.N2Click();
    random.Add({0, 50});
    game.Timer1Timer();
    game.Label1MouseDown(150, 175);
    game.Label1MouseMove(150, 175);
    EXPECT_EQ(game.State(), GameState::Show);
    EXPECT_EQ(CentreOf(0), clFuchsia);
    EXPECT_EQ(host.history.size(), 1u);
}

TEST_F(Game, ADialogDuringTheShowStopsItWithTheSquareStillLit) {
    StartGame(0);
    random.Add({2, 50});
    game.Timer1Timer();
    game.BackToWelcome();
    const int periodBefore = timer.Interval();
    game.Timer1Timer();
    EXPECT_EQ(game.State(), GameState::Welcome);
    EXPECT_TRUE(game.SquareLit());
    EXPECT_EQ(CentreOf(2), clFuchsia);
    EXPECT_EQ(timer.Interval(), periodBefore);  // the welcome tick keeps the period
    EXPECT_EQ(host.label2, Text("Вася!"_w) + kCr + Text("Выберите действие!"_w));
}

// A show the field was not on the screen for (its window minimised in the
// middle of a flash) times nothing: ticks do nothing while it is away, and a
// fresh show starts from a new grid when it is back.
TEST_F(Game, AShowTheScreenDidNotShowStartsAgainWhenTheFieldIsSeen) {
    StartGame(0);
    Flash({0}, 305);
    random.Add({2, 50});
    game.Timer1Timer();  // square 2 lit
    game.FieldHidden();
    clock.Advance(2000);
    for (int tick = 0; tick < 5; ++tick) game.Timer1Timer();
    EXPECT_TRUE(game.WaitingToBeSeen());
    EXPECT_EQ(game.Squares()[2].DurationMs, 0);  // never put out while away
    EXPECT_EQ(game.Flashes().size(), 2u);

    random.Add({1});  // the new show's flash count: 1 + 3
    game.FieldSeen();
    EXPECT_FALSE(game.WaitingToBeSeen());
    EXPECT_EQ(game.State(), GameState::Show);
    EXPECT_EQ(game.FlashesLeft(), 4);
    EXPECT_TRUE(game.Flashes().empty());
    EXPECT_FALSE(game.SquareLit());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(game.Squares()[static_cast<std::size_t>(i)].DurationMs, 0) << i;
        EXPECT_EQ(CentreOf(i), clBlue) << i;
    }
    Flash({3}, 320);  // and it plays on
    EXPECT_EQ(game.Squares()[3].DurationMs, 320);
}

// Outside the show a hidden field changes nothing: the answer and the
// results wait for the player.
TEST_F(Game, AHiddenFieldOutsideTheShowChangesNothing) {
    StartGame(0);
    Flash({0}, 305);
    Flash({1}, 303);
    Flash({2}, 301);
    game.Timer1Timer();
    ASSERT_EQ(game.State(), GameState::Answer);
    game.FieldHidden();
    game.FieldSeen();
    EXPECT_EQ(game.State(), GameState::Answer);
    EXPECT_EQ(game.Squares()[0].DurationMs, 305);
}

TEST_F(Game, NewGameDuringAResultStartsAtOnceOnAWhiteField) {
    StartGame(0);
    Flash({0}, 305);
    Flash({1}, 303);
    Flash({2}, 301);
    game.Label1MouseDown(0, 0);
    game.Timer1Timer();
    random.Add({1});
    game.N2Click();
    EXPECT_EQ(game.State(), GameState::Show);
    EXPECT_EQ(game.FlashesLeft(), 4);
    EXPECT_EQ(canvas.Image().pixel(6, 1) & 0xFFFFFF, clWhite);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(game.Squares()[static_cast<std::size_t>(i)].DurationMs, 0);
}

// A screen that tells later what it did with each picture (Wayland's
// presentation feedback): every picture is pending until the test tells its
// fate.
class PresentedTimes : public Game {
protected:
    PresentedTimes() { screen.tellsLater = true; }
    // Plays a flash and notes its two frames: lit, dark.
    std::pair<std::uint64_t, std::uint64_t> FlashFrames(int square, double litMs) {
        Flash({square}, litMs);
        const ::Flash& f = game.Flashes().back();
        return {f.shownFrame, f.goneFrame};
    }
    void ShownAt(std::uint64_t frame, double ms) { screen.Shown(frame, ms); }
};

// Whole refreshes of a 60 Hz screen: the judged times are the presented
// ones, not the moments the pictures were sent; equal frames tie, and the
// lower index wins the tie.
TEST_F(PresentedTimes, TheJudgedTimesAreThoseTheScreenPresented) {
    StartGame(0);
    const double frame = 1000.0 / 60;
    const auto [lit0, dark0] = FlashFrames(0, 305);  // sent 305 apart: the longest, as sent
    const auto [lit1, dark1] = FlashFrames(1, 301);
    const auto [lit2, dark2] = FlashFrames(2, 302);
    ShownAt(lit0, 1000), ShownAt(dark0, 1000 + 18 * frame);  // 300
    ShownAt(lit1, 2000), ShownAt(dark1, 2000 + 19 * frame);  // 316.7
    ShownAt(lit2, 3000), ShownAt(dark2, 3000 + 19 * frame);  // 316.7 too
    game.Timer1Timer();
    ASSERT_EQ(game.State(), GameState::Answer);

    const TSquare& one = game.Squares()[1];
    const std::optional<Judgement> judged = game.Label1MouseDown(one.Left + 5, one.Top + 5);
    ASSERT_TRUE(judged);
    EXPECT_EQ(judged->right, 1u);
    EXPECT_TRUE(judged->Won());
    EXPECT_EQ(judged->squares[0].DurationMs, 300);
    EXPECT_EQ(judged->squares[1].DurationMs, 317);
    EXPECT_EQ(judged->squares[2].DurationMs, 317);
    EXPECT_DOUBLE_EQ(judged->flashes[1].shownAt, 2000);
    for (const ::Flash& f : judged->flashes) EXPECT_EQ(f.source, TimeSource::Presented) << f.index;
    EXPECT_EQ(host.history.back(), Text("   Победа!"_w));
}

// The minimum lit time counts from the lit picture's presentation as soon as
// the screen has told it, so that no square is shown shorter than that.
TEST_F(PresentedTimes, TheMinimumCountsFromThePresentedLitPicture) {
    StartGame(0);
    random.Add({4, 50});
    game.Timer1Timer();
    ASSERT_TRUE(game.SquareLit());
    ShownAt(game.Flashes().back().shownFrame, clock.ms + 20);  // a refresh and more later
    clock.Advance(301);
    game.Timer1Timer();
    EXPECT_TRUE(game.SquareLit());
    clock.Advance(20);
    game.Timer1Timer();
    EXPECT_FALSE(game.SquareLit());
}

// Each flash says how its time is known: as surely as the less sure of its
// two edges, so that one picture only sent makes the whole lit time sent.
struct EdgeSources {
    TimeSource lit, dark, flash;
};

void PrintTo(const EdgeSources& c, std::ostream* os) {
    *os << "lit " << SourceName(c.lit) << ", dark " << SourceName(c.dark);
}

class FlashSource : public Game, public testing::WithParamInterface<EdgeSources> {};

TEST_P(FlashSource, IsTheLessSureOfItsEdges) {
    const EdgeSources c = GetParam();
    StartGame(0);
    for (int square : {0, 1, 2}) Flash({square}, 301 + square);
    const ::Flash& first = game.Flashes()[0];
    screen.Shown(first.shownFrame, first.shownAt, c.lit);
    screen.Shown(first.goneFrame, first.goneAt, c.dark);
    const std::optional<Judgement> judged = game.Label1MouseDown(0, 0);
    ASSERT_TRUE(judged);
    EXPECT_EQ(judged->flashes[0].source, c.flash);
    EXPECT_EQ(judged->flashes[1].source, TimeSource::Server);  // the screen's default
    EXPECT_EQ(judged->squares[0].DurationMs, 301);
}

INSTANTIATE_TEST_SUITE_P(Table, FlashSource,
                         testing::Values(EdgeSources{TimeSource::Presented, TimeSource::Presented,
                                                     TimeSource::Presented},
                                         EdgeSources{TimeSource::Presented, TimeSource::Server, TimeSource::Server},
                                         EdgeSources{TimeSource::Server, TimeSource::Sent, TimeSource::Sent},
                                         EdgeSources{TimeSource::Sent, TimeSource::Presented, TimeSource::Sent}));

// An edge the screen gave up, or has still not shown by the answer, was no
// flash the player saw: the click judges nothing, and the show starts again.
class UnseenEdge : public PresentedTimes, public testing::WithParamInterface<FrameFate::Kind> {};

}  // namespace

void PrintTo(FrameFate::Kind kind, std::ostream* os) {
    *os << (kind == FrameFate::Kind::NeverShown ? "never shown" : "still pending");
}

namespace {

TEST_P(UnseenEdge, StartsTheShowAgain) {
    StartGame(0);
    const auto [lit0, dark0] = FlashFrames(0, 305);
    const auto [lit1, dark1] = FlashFrames(1, 301);
    const auto [lit2, dark2] = FlashFrames(2, 302);
    for (std::uint64_t f : {lit0, dark0, lit1, dark1, lit2}) ShownAt(f, 100.0 * static_cast<double>(f));
    if (GetParam() == FrameFate::Kind::NeverShown) screen.fates[dark2] = {FrameFate::Kind::NeverShown, 0};
    game.Timer1Timer();
    const std::size_t lines = host.history.size();

    random.Add({0});
    EXPECT_FALSE(game.Label1MouseDown(0, 0));
    EXPECT_EQ(host.history.size(), lines);
    EXPECT_EQ(game.State(), GameState::Show);
    EXPECT_TRUE(game.Flashes().empty());
    EXPECT_EQ(game.FlashesLeft(), 3);
}

INSTANTIATE_TEST_SUITE_P(Table, UnseenEdge, testing::Values(FrameFate::Kind::NeverShown, FrameFate::Kind::Pending),
                         [](const testing::TestParamInfo<FrameFate::Kind>& info) {
                             return info.param == FrameFate::Kind::NeverShown ? "NeverShown" : "StillPending";
                         });

// The screen may show a drawing later than it was made: the event loop was
// busy, the process was descheduled, the display server was slow. The player
// saw the square lit from the lit picture's arrival to the dark one's, and
// that is the time the game must judge by.
struct ScreenLag {
    double litLagMs, outLagMs;
    int durationMs;
};

void PrintTo(const ScreenLag& c, std::ostream* os) {
    *os << "lit shown " << c.litLagMs << " ms late, dark " << c.outLagMs << " ms late";
}

class ShownTimes : public Game, public testing::WithParamInterface<ScreenLag> {
protected:
    double& lag = screen.lagMs;
};

TEST_P(ShownTimes, TheLitTimeRunsFromScreenToScreen) {
    const ScreenLag c = GetParam();
    StartGame(0);
    lag = c.litLagMs;
    random.Add({4, 50});
    game.Timer1Timer();
    ASSERT_TRUE(game.SquareLit());
    // The minimum lit time counts from the moment the screen showed the square.
    clock.Advance(c.litLagMs + 300);
    game.Timer1Timer();
    EXPECT_TRUE(game.SquareLit());
    clock.Advance(1);
    lag = c.outLagMs;
    game.Timer1Timer();
    ASSERT_FALSE(game.SquareLit());
    EXPECT_EQ(game.Squares()[4].DurationMs, c.durationMs);
    ASSERT_EQ(game.Flashes().size(), 1u);
    EXPECT_DOUBLE_EQ(game.Flashes()[0].goneAt - game.Flashes()[0].shownAt, 301 + c.outLagMs);
}

INSTANTIATE_TEST_SUITE_P(Table, ShownTimes,
                         testing::Values(ScreenLag{0, 0, 301}, ScreenLag{7, 2, 303}, ScreenLag{0, 20.4, 321},
                                         ScreenLag{25, 0, 301}, ScreenLag{3, 0.5, 302}));  // 301.5: to the even

// Whatever changes the squares reaches the screen before the step ends: the
// show's flashes, a new grid, the pointer's highlight and the judged field.
TEST_F(Game, EveryChangeOfTheSquaresIsOnTheScreenAtOnce) {
    std::vector<std::vector<Color>> shown;  // the squares' centres at each presentation
    screen.onPresent = [this, &shown] {
        std::vector<Color> centres;
        for (int i = 0; i < static_cast<int>(game.Squares().size()); ++i) centres.push_back(CentreOf(i));
        shown.push_back(centres);
    };
    const Color B = clBlue, F = clFuchsia, Y = clYellow, L = clLime;
    StartGame(0);
    EXPECT_EQ(shown.back(), (std::vector<Color>{B, B, B, B, B, B}));
    Flash({4}, 301);
    Flash({0}, 301);
    random.Add({2, 50});
    game.Timer1Timer();
    EXPECT_EQ(shown.back(), (std::vector<Color>{B, B, F, B, B, B}));
    clock.Advance(320);
    game.Timer1Timer();
    EXPECT_EQ(shown.back(), (std::vector<Color>{B, B, B, B, B, B}));
    EXPECT_EQ(shown.size(), 7u);  // the grid and two changes for each of three flashes

    const TSquare& s2 = game.Squares()[2];
    game.Label1MouseMove(s2.Left + 1, s2.Top + 1);
    EXPECT_EQ(shown.back(), (std::vector<Color>{B, B, Y, B, B, B}));
    game.Label1MouseDown(s2.Left + 1, s2.Top + 1);
    EXPECT_EQ(shown.back(), (std::vector<Color>{B, B, L, B, B, B}));
    EXPECT_EQ(shown.size(), 9u);
}

}  // namespace
