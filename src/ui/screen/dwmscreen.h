// Windows: the desktop window manager (DWM) composites every window since
// Windows 8. After the field is painted the screen waits for DWM's next
// composition (DwmFlush) and asks DWM when that composition goes on the
// screen (DwmGetCompositionTimingInfo): the refresh it was composed for.
// Where DWM does not composite or does not answer (Wine, a remote session
// without composition), a picture is timed when it was sent.
#pragma once

#include <optional>

#include "screen/screen.h"
#include "screen/sentframes.h"

// What DWM says of its last composition, in the program's milliseconds.
struct DwmComposition {
    double shownAt = 0;  // the refresh that puts it on the screen
};

// DWM's timing, read through the system's calls; nothing when DWM does not
// composite or does not tell.
std::optional<DwmComposition> FlushComposition();

// The refresh a composition goes on the screen at, from DWM's counts: the
// first refresh after the one it was composed in. `vblankMs` is the last
// refresh DWM saw, numbered `refresh`; `composedIn` the refresh count when
// it composed; `periodMs` the refresh period. Nothing when the counts do
// not fit together (DWM's numbers are its own, and a stub's may be zero).
std::optional<double> RefreshOfComposition(double vblankMs, unsigned long long refresh,
                                           unsigned long long composedIn, double periodMs);

class DwmScreen final : public ScreenBackEnd {
public:
    explicit DwmScreen(ShownPicture& picture) : picture_(picture) {}
    SentFrame Present() override;
    FrameFate FateOf(std::uint64_t frame, int) override { return frames_.FateOf(frame); }
    std::string_view Between() const override { return composited_ ? "dwm presented" : "dwm sent"; }

private:
    ShownPicture& picture_;
    SentFrames frames_;
    bool composited_ = false;
};
