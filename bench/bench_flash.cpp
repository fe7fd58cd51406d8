// The game's timer in the real event loop: games of 100 squares with the real
// timer and clock, offscreen. For every flash: the overshoot of the lit time
// over the minimum, and how late each pause ends. Whether the reported times
// are what the screen showed can only be seen from outside the program:
// bench/bench_observed.sh.
// Usage: QT_QPA_PLATFORM=offscreen bench_flash [flashes=200] [min lit ms=300] [pause ms=60]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/gamelogic.h"
#include "qt/fonts.h"
#include "qt/imagecanvas.h"
#include "screen/noscreen.h"
#include "widgets/vcltimer.h"

namespace {

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Notes the moment a square is lit (fuchsia) and put out (blue during the
// show), and draws on an image like the field does; it is on no screen
// (NoScreen), so the game's times are the clock's.
class StopwatchCanvas final : public FieldCanvas {
public:
    int Width() const override { return image.Width(); }
    int Height() const override { return image.Height(); }
    void SetPenColor(Color c) override { image.SetPenColor(c); }
    void SetPenWidth(int w) override { image.SetPenWidth(w); }
    void SetBrushColor(Color c) override {
        brush = c;
        image.SetBrushColor(c);
    }
    void SetFontColor(Color c) override { image.SetFontColor(c); }
    void SetFontSize(int points) override { image.SetFontSize(points); }
    void SetFontBold(bool bold) override { image.SetFontBold(bold); }
    void TextOut(int x, int y, std::string_view text) override { image.TextOut(x, y, text); }
    void Repaint() override { image.Repaint(); }
    void Rectangle(int l, int t, int r, int b) override {
        image.Rectangle(l, t, r, b);
        if (brush == clFuchsia) litAt = NowMs();
        if (brush == clBlue && watching) {
            outAt = NowMs();
            watching = false;
        }
    }
    ImageCanvas image{500, 450};
    Color brush = clWhite;
    double litAt = 0, outAt = 0;
    bool watching = false;
};

class QuietHost final : public GameHost {
public:
    bool Visible() const override { return true; }
    std::optional<Text> AskName() override { return Text("bench"); }
    void SetLabel2(std::string_view) override {}
    void SetLabel3(std::string_view) override {}
    void AppendHistory(std::string_view) override {}
};

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

void Row(const char* what, const std::vector<double>& v) {
    std::printf("%-44s %8.2f %8.2f %8.2f %8.2f\n", what, Percentile(v, 0.5), Percentile(v, 0.9), Percentile(v, 0.99),
                *std::max_element(v.begin(), v.end()));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    const int wanted = argc > 1 ? std::atoi(argv[1]) : 200;
    Settings settings{100, argc > 2 ? std::atoi(argv[2]) : 300, argc > 3 ? std::atoi(argv[3]) : 60};

    StopwatchCanvas canvas;
    VclTimer timer(nullptr, 100, true);
    QuietHost host;
    SystemRandom random;
    random.Seed(20261215);
    NoScreen screen;
    GameLogic game(canvas, screen, timer, ProgramClock(), random, host, settings, "Квадрикс"_w);
    timer.OnTimer([&] { game.Timer1Timer(); });

    std::vector<double> overshoot, lateness;
    double pauseStart = 0;
    int pauseMs = 0;
    while (static_cast<int>(overshoot.size()) < wanted) {
        game.N2Click();
        pauseStart = NowMs();
        pauseMs = settings.GapMs;
        while (game.State() == GameState::Show) {
            const bool litBefore = game.SquareLit();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (!litBefore && game.SquareLit()) {
                lateness.push_back(canvas.litAt - pauseStart - pauseMs);
                canvas.watching = true;
            } else if (litBefore && !game.SquareLit()) {
                const int measured = game.Squares()[static_cast<std::size_t>(game.Flashes().back().index)].DurationMs;
                overshoot.push_back(measured - settings.MinShowMs);
                pauseStart = canvas.outAt;
                pauseMs = game.CurrentGapMs();
            }
        }
    }
    std::printf("%d flashes, lit at least %d ms, pauses from %d ms\n", static_cast<int>(overshoot.size()),
                settings.MinShowMs, settings.GapMs);
    std::printf("%-44s %8s %8s %8s %8s\n", "ms", "median", "p90", "p99", "max");
    Row("overshoot of the lit time over the minimum", overshoot);
    Row("lateness of the pause", lateness);
}
