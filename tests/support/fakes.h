// Stand-ins that let tests drive the game tick by tick.
#pragma once

#include <new>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "game/ports.h"
#include "system/clock.h"
#include "system/random.h"

class ManualClock : public Clock {
public:
    // A clock whose local time is this moment.
    static ManualClock At(LocalDateTime t) {
        ManualClock clock;
        clock.local = t;
        return clock;
    }
    double MonotonicMs() const override { return ms; }
    LocalDateTime LocalNow() const override { return local; }
    void Advance(double by) { ms += by; }

    double ms = 1000;
    LocalDateTime local{2026, 12, 15, 21, 7, 9, 0};
};

// Thrown out of the game when it asks for a number the test did not give.
// Not a std::exception, so that nothing on the way mistakes it for an error
// of the program's.
struct ScriptRanDry {};

// Hands out the numbers it was given, in order. Running dry is a test
// failure that ends the test at once: the game draws until it finds a square
// not yet lit, and a made-up answer could keep it drawing for ever.
class ScriptedRandom : public Random {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<int> v) : values(v) {}
    int Below(int n) override {
        if (values.empty()) {
            ADD_FAILURE() << "no scripted number left for Below(" << n << "): the game drew more than the test gave";
            throw ScriptRanDry{};
        }
        const int v = values.front();
        values.pop_front();
        EXPECT_LT(v, n);
        EXPECT_GE(v, 0);
        return v;
    }
    void Add(std::initializer_list<int> v) { values.insert(values.end(), v); }
    std::deque<int> values;
};

class ManualTimer : public GameTimer {
public:
    void SetEnabled(bool on) override {
        if (on != enabled) ++restarts;
        enabled = on;
    }
    bool Enabled() const override { return enabled; }
    void SetInterval(int ms) override {
        if (ms != interval) periods.push_back(ms);
        interval = ms;
    }
    int Interval() const override { return interval; }

    bool enabled = true;
    int interval = 100;
    int restarts = 0;
    std::vector<int> periods;  // every change of period, in order
};

// A field that draws nothing, for the rules that need no picture: it builds
// without Qt, so those tests run on every system the game logic is built for.
class BlankCanvas : public FieldCanvas {
public:
    BlankCanvas(int width, int height) : width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetPenColor(Color) override {}
    void SetPenWidth(int) override {}
    void SetBrushColor(Color) override {}
    void SetFontColor(Color) override {}
    void SetFontSize(int) override {}
    void SetFontBold(bool) override {}
    void Rectangle(int, int, int, int) override {}
    void TextOut(int, int, std::string_view) override {}
    void Repaint() override {}

private:
    int width_, height_;
};

// A screen whose word on each picture the test decides. By default it shows
// every picture lagMs after it was sent, from the source the test chose, as
// an X server would; a test may instead leave a picture pending, have it
// never shown, or tell its presentation later (fates).
class ManualScreen : public Screen {
public:
    explicit ManualScreen(const ManualClock& clock) : clock_(clock) {}
    SentFrame Present() override {
        if (onPresent) onPresent();
        shownAt[++frames] = clock_.ms + lagMs;
        return {frames, clock_.ms};
    }
    FrameFate FateOf(std::uint64_t frame, int) override {
        if (const auto it = fates.find(frame); it != fates.end()) return it->second;
        if (tellsLater) return {FrameFate::Kind::Pending, 0, source};
        const auto at = shownAt.find(frame);
        if (at == shownAt.end()) return {};  // never sent: never shown
        return {FrameFate::Kind::Shown, at->second, source};
    }
    // The screen's later word on a picture.
    void Shown(std::uint64_t frame, double at, TimeSource from = TimeSource::Presented) {
        fates[frame] = {FrameFate::Kind::Shown, at, from};
    }

    double lagMs = 0;  // how much later than sent a picture shows
    TimeSource source = TimeSource::Server;
    bool tellsLater = false;          // every picture pending until told (fates)
    std::function<void()> onPresent;  // sees the field as it goes to the screen
    std::uint64_t frames = 0;
    std::map<std::uint64_t, double> shownAt;
    std::map<std::uint64_t, FrameFate> fates;

private:
    const ManualClock& clock_;
};

class RecordingHost : public GameHost {
public:
    bool Visible() const override { return visible; }
    std::optional<Text> AskName() override {
        ++prompts;
        if (ending) return std::nullopt;
        return name;
    }
    void SetLabel2(std::string_view t) override { label2 = t; }
    void SetLabel3(std::string_view t) override { label3 = t; }
    void AppendHistory(std::string_view line) override {
        if (historyFails) throw std::bad_alloc();
        history.emplace_back(line);
    }

    bool visible = true;
    bool historyFails = false;
    bool ending = false;  // the program is asked to stop while the prompt stands
    Text name;
    int prompts = 0;
    Text label2, label3;
    std::vector<Text> history;
};
