#include "screen/dwmscreen.h"

#include <windows.h>
#include <dwmapi.h>

#include <chrono>

#include "platform/clock.h"

namespace {

// The performance counter is the clock DWM speaks in. It is read next to
// the program's clock, so that a counter value becomes the program's
// milliseconds however the standard library reads its steady clock.
double CounterToProgramMs(LONGLONG counter) {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    const double programNow = ProgramClock().MonotonicMs();
    return programNow - static_cast<double>(now.QuadPart - counter) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double CounterSpanMs(ULONGLONG span) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(span) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

std::optional<DwmComposition> FlushComposition() {
    BOOL composited = FALSE;
    if (FAILED(DwmIsCompositionEnabled(&composited)) || !composited) return std::nullopt;
    // Blocks until DWM has composed what the window holds now.
    if (FAILED(DwmFlush())) return std::nullopt;
    DWM_TIMING_INFO info{};
    info.cbSize = sizeof info;
    if (FAILED(DwmGetCompositionTimingInfo(nullptr, &info))) return std::nullopt;
    const auto at = RefreshOfComposition(CounterToProgramMs(static_cast<LONGLONG>(info.qpcVBlank)), info.cRefresh,
                                         info.cRefreshFrame, CounterSpanMs(info.qpcRefreshPeriod));
    if (!at) return std::nullopt;
    return DwmComposition{*at};
}

SentFrame DwmScreen::Present() {
    picture_.PaintChanges();
    const double sent = ProgramClock().MonotonicMs();
    const auto composition = FlushComposition();
    composited_ = composition.has_value();
    // Never earlier than the picture left the program.
    if (composition && composition->shownAt >= sent) {
        const SentFrame frame = frames_.Add(composition->shownAt, TimeSource::Presented);
        return {frame.id, sent};
    }
    return frames_.Add(sent, TimeSource::Sent);
}
