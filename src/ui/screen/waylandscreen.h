// The field on Qt's Wayland platform. A compositor redraws once a refresh,
// so a commit reaches the screen up to a frame after it was sent.
//   - With presentation feedback (wp_presentation: GNOME, sway, weston;
//     not KDE's KWin 5.27): the compositor tells the refresh that first
//     showed each picture (`presented`), or that it never showed it.
//   - Without it: the connection is flushed and the moment is taken when the
//     commit is sent (`sent`).
#pragma once

#include <cstdint>
#include <memory>

#include "screen/screen.h"
#include "screen/sentframes.h"

class WaylandPresentation;

// Null when the program is not on Qt's Wayland platform.
std::unique_ptr<ScreenBackEnd> WaylandScreenOnQtDisplay(ShownPicture& picture);

class WaylandPresentedScreen final : public ScreenBackEnd {
public:
    WaylandPresentedScreen(ShownPicture& picture, std::unique_ptr<WaylandPresentation> presentation);
    ~WaylandPresentedScreen() override;
    SentFrame Present() override;
    FrameFate FateOf(std::uint64_t frame, int waitMs) override;
    std::string_view Between() const override { return "wayland presented"; }

private:
    struct Commits {
        double sentAt = 0;
        std::uint64_t commit = 0;     // the presentation's number of the picture's commit; 0: none asked
        std::uint64_t successor = 0;  // the window's commit after it
    };
    ShownPicture& picture_;
    std::unique_ptr<WaylandPresentation> presentation_;
    KeptPictures<Commits> frames_;
};

class WaylandSentScreen final : public ScreenBackEnd {
public:
    explicit WaylandSentScreen(ShownPicture& picture) : picture_(picture) {}
    SentFrame Present() override;
    FrameFate FateOf(std::uint64_t frame, int) override { return frames_.FateOf(frame); }
    std::string_view Between() const override { return "wayland sent"; }

private:
    ShownPicture& picture_;
    SentFrames frames_;
};
