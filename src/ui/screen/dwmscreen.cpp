#include "screen/dwmscreen.h"

#include <dwmapi.h>
#include <windows.h>

#include "game/refreshes.h"
#include "system/clock.h"

namespace {

// Milliseconds of the performance counter, the clock DWM speaks in; its
// frequency is fixed at boot.
double CounterSpanMs(LONGLONG span) {
    static const double frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return static_cast<double>(span) * 1000.0 / frequency;
}

// The counter is read next to the program's clock, so that a counter value
// becomes the program's milliseconds however the standard library reads its
// steady clock.
double CounterToProgramMs(LONGLONG counter) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const double programNow = ProgramClock().MonotonicMs();
    return programNow - CounterSpanMs(now.QuadPart - counter);
}

}  // namespace

std::optional<double> FlushComposition() {
    BOOL composited = FALSE;
    if (FAILED(DwmIsCompositionEnabled(&composited)) || !composited) return std::nullopt;
    // Blocks until DWM has composed what the window holds now.
    if (FAILED(DwmFlush())) return std::nullopt;
    DWM_TIMING_INFO info{};
    info.cbSize = sizeof info;
    if (FAILED(DwmGetCompositionTimingInfo(nullptr, &info))) return std::nullopt;
    return RefreshOfComposition(CounterToProgramMs(static_cast<LONGLONG>(info.qpcVBlank)), info.cRefresh,
                                info.cRefreshFrame, CounterSpanMs(static_cast<LONGLONG>(info.qpcRefreshPeriod)));
}

SentFrame DwmScreen::Present() {
    picture_.PaintChanges();
    const double sent = ProgramClock().MonotonicMs();
    const std::optional<double> shownAt = FlushComposition();
    composited_ = shownAt.has_value();
    // Never earlier than the picture left the program.
    if (shownAt && *shownAt >= sent) return {frames_.Add(*shownAt, TimeSource::Presented).id, sent};
    return frames_.Add(sent, TimeSource::Sent);
}
