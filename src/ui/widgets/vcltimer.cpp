/*
 * Drives a QTimer from a stored enabled flag and interval; a real change of either goes through
 * Restart, which begins a full period anew.
 */
#include "widgets/vcltimer.h"

VclTimer::VclTimer(QObject* owner, int intervalMs, bool enabled)
    : QObject(owner), enabled_(enabled), interval_(intervalMs) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (handler_) handler_();
    });
    Restart();
}

void VclTimer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Restart();
}

void VclTimer::SetInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}

void VclTimer::Restart() {
    timer_.stop();
    // A zero or negative interval stays stopped, even when enabled.
    if (enabled_ && interval_ > 0) timer_.start(interval_);
}
