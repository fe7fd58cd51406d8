// A message timer with the habits the game relies on: switching it off and
// on, or giving it a new period, restarts its count; the same period again
// changes nothing. Ticks arrive on the user-interface thread, also inside
// modal loops.
#pragma once

#include <QTimer>
#include <functional>

#include "game/gametimer.h"

class VclTimer final : public QObject, public GameTimer {
public:
    explicit VclTimer(QObject* owner = nullptr, int intervalMs = 1000, bool enabled = true);

    void SetEnabled(bool on) override;
    bool Enabled() const override { return enabled_; }
    void SetInterval(int ms) override;
    int Interval() const override { return interval_; }
    void OnTimer(std::function<void()> handler) { handler_ = std::move(handler); }

private:
    void Restart();

    QTimer timer_;
    bool enabled_;
    int interval_;
    std::function<void()> handler_;
};
