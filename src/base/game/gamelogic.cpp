#include "game/gamelogic.h"

#include <algorithm>
#include <cmath>

#include "history/lines.h"
#include "text/format.h"

namespace {
constexpr int kAnswerTickMs = 100;
constexpr int kLitCheckMs = 10;
// How long the judging may wait for the screen's word on an edge: a few
// refreshes even at 30 Hz. By the answer it has nearly always come.
constexpr int kSettleWaitMs = 100;
constexpr std::string_view kCr = "\r";
constexpr std::string_view kEqualMark = "=";
}  // namespace

GameLogic::GameLogic(FieldCanvas& canvas, Screen& screen, GameTimer& timer, const Clock& clock, Random& random,
                     GameHost& host, const Settings& settings, std::string_view title)
    : canvas_(canvas),
      screen_(screen),
      timer_(timer),
      clock_(clock),
      random_(random),
      host_(host),
      settings_(settings),
      title_(title) {}

void GameLogic::Timer1Timer() {
    if (!host_.Visible()) return;
    switch (state_) {
        case GameState::Welcome: WelcomeStep(); break;
        case GameState::Show: ShowStep(); break;
        case GameState::Answer: AnswerStep(); break;
        case GameState::Victory: VictoryStep(); break;
        case GameState::Defeat: DefeatStep(); break;
    }
}

void GameLogic::WelcomeStep() {
    // The timer stays off while the name prompt runs its own loop, so that
    // no second prompt can open from a tick inside it.
    timer_.SetEnabled(false);
    {
        // Back on whatever the prompt or the history does, or no square
        // would ever light again.
        struct BackOn {
            GameTimer& timer;
            ~BackOn() { timer.SetEnabled(true); }
        } backOn{timer_};
        if (playerName_.empty()) {
            const std::optional<Text> answer = host_.AskName();
            // Ending before the player answered: no line for a run nobody played.
            if (!answer) return;
            playerName_ = answer->empty() ? Text("Игрок"_w) : *answer;
            host_.AppendHistory(history::NameLine(playerName_, history::NowStamp(clock_)));
        }
    }

    canvas_.SetFontColor(clBlue);
    canvas_.SetBrushColor(clWhite);
    canvas_.SetFontSize(18);
    canvas_.TextOut(std::max(0, canvas_.Width() / 2 - 145), 5, "Добро пожаловать в игру"_w);
    canvas_.SetFontColor(clRed);
    canvas_.SetBrushColor(clLime);
    canvas_.SetFontSize(40);
    canvas_.TextOut(std::max(0, canvas_.Width() / 2 - 185), std::max(40, canvas_.Height() / 2 - 30), title_);

    host_.SetLabel2(Format("%s!%sВыберите действие!"_w, {Arg(playerName_), Arg(kCr)}));
    hints_ = Text("F2 - новая игра"_w) + Text(kCr) + Text("F5 - параметры игры"_w);
    host_.SetLabel3(hints_);
    ruleShown_ = false;
}

void GameLogic::N2Click() {
    state_ = GameState::Show;
    restartWhenSeen_ = false;
    canvas_.Repaint();
    squares_ = BuildSquares(settings_.SquareCount, canvas_.Width(), canvas_.Height());
    squareLit_ = false;
    flashes_.clear();
    const std::int32_t count = settings_.SquareCount;
    flashesLeft_ = std::min(random_.Below(count) + 3, count - count / 10);
    currentGapMs_ = settings_.GapMs;
    timer_.SetInterval(settings_.GapMs);
    PaintAll(clBlue);
    screen_.Present();
    // The rule belongs to the result it explained.
    if (ruleShown_) {
        host_.SetLabel3(hints_);
        ruleShown_ = false;
    }
}

void GameLogic::FieldHidden() {
    if (state_ == GameState::Show) restartWhenSeen_ = true;
}

void GameLogic::FieldSeen() {
    if (restartWhenSeen_ && state_ == GameState::Show) N2Click();
}

void GameLogic::ShowStep() {
    if (restartWhenSeen_) return;  // nothing is timed that the screen could not show
    if (squareLit_) {
        // The minimum counts from the lit picture's presentation once the
        // screen has told it: a refresh may show it later than it was sent.
        if (const FrameFate lit = screen_.FateOf(flashes_.back().shownFrame, 0); lit.kind == FrameFate::Kind::Shown) {
            litStart_ = lit.at;
            litUntil_ = litStart_ + settings_.MinShowMs;
        }
        if (clock_.MonotonicMs() > litUntil_) {
            TSquare& square = squares_[static_cast<std::size_t>(activeIndex_)];
            PaintSquare(canvas_, square, clBlue, "");
            // The square was lit for as long as the screen showed it: from the
            // lit picture reaching the screen to the dark one doing so.
            const auto [goneFrame, goneAt] = PresentEdge();
            square.DurationMs = static_cast<std::int32_t>(std::nearbyint(goneAt - litStart_));  // halves to even
            flashes_.back().goneAt = goneAt;
            flashes_.back().goneFrame = goneFrame;
            squareLit_ = false;
            --flashesLeft_;
            timer_.SetInterval(currentGapMs_);
            if (flashesLeft_ <= 0) state_ = GameState::Answer;
            return;
        }
    } else {
        const auto count = static_cast<std::int32_t>(squares_.size());
        do {
            activeIndex_ = random_.Below(count);
        } while (squares_[static_cast<std::size_t>(activeIndex_)].DurationMs != 0);
        PaintSquare(canvas_, squares_[static_cast<std::size_t>(activeIndex_)], clFuchsia, "");
        // The minimum lit time counts from the moment the screen shows it too.
        const auto [litFrame, litAt] = PresentEdge();
        litStart_ = litAt;
        litUntil_ = litStart_ + settings_.MinShowMs;
        flashes_.push_back({activeIndex_, litStart_, 0, litFrame, 0});
        currentGapMs_ = NextGap();
        timer_.SetInterval(kLitCheckMs);
        squareLit_ = true;
    }
    host_.SetLabel2(Format("Запомните длительность%sкаждого квадрата!"_w, {Arg(kCr)}));
}

std::pair<std::uint64_t, double> GameLogic::PresentEdge() {
    const SentFrame sent = screen_.Present();
    const FrameFate fate = screen_.FateOf(sent.id, 0);
    return {sent.id, fate.kind == FrameFate::Kind::Shown ? fate.at : sent.sentAt};
}

std::int32_t GameLogic::NextGap() {
    const std::int32_t g = currentGapMs_ + random_.Below(100) - 50;
    return g >= 50 ? g : 50;
}

void GameLogic::AnswerStep() {
    timer_.SetInterval(kAnswerTickMs);
    host_.SetLabel2(Format("%s!%sНажмите на квадрат!"_w, {Arg(playerName_), Arg(kCr)}));
}

void GameLogic::Label1MouseMove(std::int32_t x, std::int32_t y) {
    if (state_ != GameState::Answer) return;
    activeIndex_ = SquareAt(squares_, x, y);
    for (std::size_t i = 0; i < squares_.size(); ++i)
        PaintSquare(canvas_, squares_[i], static_cast<std::int32_t>(i) == activeIndex_ ? clYellow : clBlue, "");
    // The player answers by what the screen shows: never a stale highlight.
    screen_.Present();
}

// The times taken when each edge was sent stand until the screen tells when
// it showed them (a frame or two later); by the answer it has.
bool GameLogic::TakePresentedTimes() {
    for (Flash& f : flashes_) {
        const FrameFate lit = screen_.FateOf(f.shownFrame, kSettleWaitMs);
        const FrameFate dark = screen_.FateOf(f.goneFrame, kSettleWaitMs);
        for (const FrameFate& edge : {lit, dark})
            if (edge.kind != FrameFate::Kind::Shown) return false;
        f.shownAt = lit.at;
        f.goneAt = dark.at;
        f.source = LessSure(lit.source, dark.source);
        squares_[static_cast<std::size_t>(f.index)].DurationMs =
            static_cast<std::int32_t>(std::nearbyint(f.goneAt - f.shownAt));
    }
    return true;
}

std::optional<Judgement> GameLogic::Label1MouseDown(std::int32_t x, std::int32_t y) {
    if (state_ != GameState::Answer) return std::nullopt;
    if (!TakePresentedTimes()) {
        N2Click();  // a flash the screen never showed: the show starts again
        return std::nullopt;
    }
    activeIndex_ = SquareAt(squares_, x, y);
    const std::size_t best = RightSquare(squares_);
    bool equalTimes = false;
    for (std::size_t i = 0; i < squares_.size(); ++i) {
        PaintJudged(i, clBlue, best);
        equalTimes = equalTimes || EqualToRight(i, best);
    }
    const TSquare& right = squares_[best];
    if (static_cast<std::int32_t>(best) == activeIndex_) {
        state_ = GameState::Victory;
        host_.AppendHistory(history::VictoryLine());
    } else {
        state_ = GameState::Defeat;
        // A press between the squares names no square: -1 and 0 ms, nothing red.
        const bool onSquare = activeIndex_ >= 0;
        const std::int32_t pressedMs = onSquare ? squares_[static_cast<std::size_t>(activeIndex_)].DurationMs : 0;
        host_.AppendHistory(history::DefeatLine(static_cast<int>(best), right.DurationMs, activeIndex_, pressedMs));
        if (onSquare) PaintJudged(static_cast<std::size_t>(activeIndex_), clRed, best);
    }
    PaintSquare(canvas_, right, clLime, TimeCaption(best));
    screen_.Present();
    if (equalTimes) {
        host_.SetLabel3(hints_ + Text(kCr) + Text(kCr) + Text(kEqualTimesRule));
        ruleShown_ = true;
    }
    return Judgement{squares_, flashes_, best, activeIndex_};
}

// A time the screen did not vouch for (only sent: a compositor stood between
// and told nothing) is marked, as the help says: it may be a frame off what
// the player saw. The history keeps the bare numbers.
Text GameLogic::TimeCaption(std::size_t square) const {
    Text caption = std::to_string(squares_[square].DurationMs);
    for (const Flash& f : flashes_)
        if (static_cast<std::size_t>(f.index) == square && f.source == TimeSource::Sent) return "~" + caption;
    return caption;
}

bool GameLogic::EqualToRight(std::size_t square, std::size_t right) const {
    const std::int32_t longest = squares_[right].DurationMs;
    return square != right && longest > 0 && squares_[square].DurationMs == longest;
}

// An equal square keeps the colour the verdict gives it and is framed in the
// right square's lime, with "=" before its time: the sign tells it without
// colours.
void GameLogic::PaintJudged(std::size_t square, Color color, std::size_t right) {
    if (EqualToRight(square, right))
        PaintFramedSquare(canvas_, squares_[square], color, clLime, Text(kEqualMark) + TimeCaption(square));
    else
        PaintSquare(canvas_, squares_[square], color, TimeCaption(square));
}

void GameLogic::VictoryStep() {
    ResultBanner(clBlue, clLime, 20, Format("УРА! %s!"_w, {Arg(playerName_)}),
                 Format("%s!%sВыбрали верно! УРА!"_w, {Arg(playerName_), Arg(kCr)}));
}

void GameLogic::DefeatStep() {
    ResultBanner(clBlack, clRed, 18, Format("Увы! %s, Вы проиграли!"_w, {Arg(playerName_)}),
                 Format("%s!%sВы проиграли!"_w, {Arg(playerName_), Arg(kCr)}));
}

// Only the font's colour and size are set: face and style are whatever the
// canvas has, so after the squares' captions the banner comes out bold.
void GameLogic::ResultBanner(Color font, Color box, int points, std::string_view banner, std::string_view status) {
    canvas_.SetFontColor(font);
    canvas_.SetBrushColor(box);
    canvas_.SetFontSize(points);
    canvas_.TextOut(5, 0, banner);
    host_.SetLabel2(status);
}

void GameLogic::PaintAll(Color color) {
    for (const TSquare& square : squares_) PaintSquare(canvas_, square, color, "");
}
