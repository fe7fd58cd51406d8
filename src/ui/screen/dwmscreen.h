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

// Waits for DWM's next composition and answers the refresh that puts it on
// the screen, in the program's milliseconds; nothing when DWM does not
// composite or does not tell.
std::optional<double> FlushComposition();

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
