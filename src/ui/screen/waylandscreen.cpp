#include "screen/waylandscreen.h"

#include <wayland-client.h>

#include "display/waylandclient.h"
#include "screen/waylandpresentation.h"
#include "system/clock.h"

namespace {

// The commit goes to the compositor now rather than when Qt's loop flushes
// next; the moment after that is the commit's sending.
double FlushNow() {
    if (wl_display* wayland = WaylandClient::QtDisplay()) wl_display_flush(wayland);
    return ProgramClock().MonotonicMs();
}

}  // namespace

std::unique_ptr<ScreenBackEnd> WaylandScreenOnQtDisplay(ShownPicture& picture) {
    if (!WaylandClient::QtDisplay()) return nullptr;
    if (auto presentation = WaylandPresentation::OnQtDisplay())
        return std::make_unique<WaylandPresentedScreen>(picture, std::move(presentation));
    return std::make_unique<WaylandSentScreen>(picture);
}

WaylandPresentedScreen::WaylandPresentedScreen(ShownPicture& picture, std::unique_ptr<WaylandPresentation> presentation)
    : picture_(picture), presentation_(std::move(presentation)) {}

WaylandPresentedScreen::~WaylandPresentedScreen() = default;

SentFrame WaylandPresentedScreen::Present() {
    Commits c;
    // Feedback belongs to the surface's next commit, so it is asked only
    // when a commit follows: the repaint of what changed.
    if (picture_.HasChanges()) {
        c.commit = presentation_->FollowNextCommit(picture_.Window());
        picture_.PaintChanges();
        // Another commit of the window's before the compositor's next
        // refresh (a side text, say) replaces this one, which is then
        // "discarded" although its pixels are shown with that next commit:
        // so the next commit is followed too.
        if (c.commit != 0) c.successor = presentation_->FollowNextCommit(picture_.Window());
    } else {
        picture_.PaintChanges();
    }
    c.sentAt = FlushNow();
    return {frames_.Add(c), c.sentAt};
}

FrameFate WaylandPresentedScreen::FateOf(std::uint64_t frame, int waitMs) {
    using Word = WaylandPresentation::Word;
    const Commits* kept = frames_.Find(frame);
    if (!kept) return {};
    const Commits& c = *kept;
    // Nothing was committed (nothing had changed, or no surface): the window
    // shows what it showed, and the sending is all there is to tell.
    if (c.commit == 0) return {FrameFate::Kind::Shown, c.sentAt, TimeSource::Sent};
    WaylandPresentation::Fate fate = presentation_->FateOf(c.commit, waitMs);
    if (fate.word == Word::Discarded && c.successor != 0) {
        const WaylandPresentation::Fate next = presentation_->FateOf(c.successor, waitMs);
        if (next.word == Word::Presented || next.word == Word::Pending) fate = next;
    }
    switch (fate.word) {
        case Word::Presented: return {FrameFate::Kind::Shown, fate.at, TimeSource::Presented};
        case Word::Pending: return {FrameFate::Kind::Pending, 0, TimeSource::Presented};
        case Word::Discarded:
        case Word::Unknown: break;
    }
    return {};
}

SentFrame WaylandSentScreen::Present() {
    picture_.PaintChanges();
    return frames_.Add(FlushNow(), TimeSource::Sent);
}
