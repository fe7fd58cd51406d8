// No display behind the window (Qt's offscreen platform, or one this program
// knows nothing of): a picture is timed when it has been painted, and that
// is all that is known of it.
#pragma once

#include "screen/screen.h"
#include "screen/sentframes.h"

class NoScreen final : public ScreenBackEnd {
public:
    explicit NoScreen(ShownPicture* picture = nullptr) : picture_(picture) {}
    SentFrame Present() override;
    FrameFate FateOf(std::uint64_t frame, int) override { return frames_.FateOf(frame); }
    std::string_view Between() const override { return "none"; }

private:
    ShownPicture* picture_;
    SentFrames frames_;
};
