#include "screen/waylandpresentation.h"

#include <poll.h>

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

#include "display/waylandclient.h"
#include "presentation-time-client-protocol.h"
#include "screen/sentframes.h"

// One request for feedback: which frame it is and whose.
struct WaylandPresentation::Feedback {
    WaylandPresentation* owner;
    std::uint64_t frame;
    struct wp_presentation_feedback* proxy;
};

namespace {

double Ms(const timespec& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6; }

}  // namespace

std::unique_ptr<WaylandPresentation> WaylandPresentation::OnQtDisplay() {
    std::shared_ptr<WaylandClient> client = WaylandClient::Shared();
    if (!client) return nullptr;
    auto* presentation = reinterpret_cast<wp_presentation*>(client->Bind(&wp_presentation_interface, 1));
    if (!presentation) return nullptr;
    auto result = std::make_unique<WaylandPresentation>(std::move(client), presentation);
    result->client_->Roundtrip();  // the clock's name comes at once
    return result;
}

WaylandPresentation::WaylandPresentation(std::shared_ptr<WaylandClient> client, wp_presentation* presentation)
    : client_(std::move(client)), presentation_(presentation) {
    static const wp_presentation_listener listener = {&OnClockId};
    wp_presentation_add_listener(presentation_, &listener, this);
}

WaylandPresentation::~WaylandPresentation() {
    for (auto& [frame, feedback] : pending_) wp_presentation_feedback_destroy(feedback->proxy);
    wp_presentation_destroy(presentation_);
}

std::uint64_t WaylandPresentation::FollowNextCommit(QWindow* window) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* surface =
        native && window ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window)) : nullptr;
    if (!surface) return 0;
    auto feedback = std::make_unique<Feedback>(Feedback{this, ++lastFrame_, nullptr});
    // The request belongs to the surface's next commit: the one Qt makes
    // when the field is repainted right after this.
    feedback->proxy = ::wp_presentation_feedback(presentation_, surface);
    static const wp_presentation_feedback_listener listener = {&OnSyncOutput, &OnPresented, &OnDiscarded};
    wp_presentation_feedback_add_listener(feedback->proxy, &listener, feedback.get());
    pending_.emplace(lastFrame_, std::move(feedback));
    // Frames older than the pictures kept are forgotten: a game asks only
    // about its own.
    if (lastFrame_ > kKeptPictures) settled_.erase(settled_.begin(), settled_.lower_bound(lastFrame_ - kKeptPictures));
    return lastFrame_;
}

WaylandPresentation::Fate WaylandPresentation::FateOf(std::uint64_t frame, int waitMs) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (!client_->DispatchPending()) break;
        if (const auto it = settled_.find(frame); it != settled_.end()) return it->second;
        if (!pending_.count(frame)) return {};  // never asked about, or long forgotten
        const auto left = static_cast<int>(waitMs - waited.elapsed());
        if (left <= 0 || !WaitForEvents(left)) break;
    }
    return {Word::Pending, 0};
}

double WaylandPresentation::ToProgramMs(clockid_t clock, std::uint64_t sec, std::uint32_t nsec) {
    const double at = static_cast<double>(sec) * 1e3 + static_cast<double>(nsec) / 1e6;
    if (clock == CLOCK_MONOTONIC) return at;
    // Another clock (weston names CLOCK_MONOTONIC_RAW): moved onto the
    // program's by the two clocks read side by side now. They drift apart by
    // parts per million, nothing within a game.
    timespec ours{}, theirs{};
    clock_gettime(CLOCK_MONOTONIC, &ours);
    clock_gettime(clock, &theirs);
    return at + (Ms(ours) - Ms(theirs));
}

void WaylandPresentation::OnClockId(void* data, wp_presentation*, std::uint32_t clockId) {
    static_cast<WaylandPresentation*>(data)->clock_ = static_cast<clockid_t>(clockId);
}

void WaylandPresentation::OnPresented(void* data, struct wp_presentation_feedback*, std::uint32_t secHi,
                                      std::uint32_t secLo, std::uint32_t nsec, std::uint32_t, std::uint32_t,
                                      std::uint32_t, std::uint32_t) {
    auto* feedback = static_cast<Feedback*>(data);
    const std::uint64_t sec = (static_cast<std::uint64_t>(secHi) << 32) | secLo;
    feedback->owner->Settle(feedback, {Word::Presented, ToProgramMs(feedback->owner->clock_, sec, nsec)});
}

void WaylandPresentation::OnDiscarded(void* data, struct wp_presentation_feedback*) {
    auto* feedback = static_cast<Feedback*>(data);
    feedback->owner->Settle(feedback, {Word::Discarded, 0});
}

// Both events end the feedback object: the protocol destroys it.
void WaylandPresentation::Settle(Feedback* feedback, Fate fate) {
    const std::uint64_t frame = feedback->frame;
    wp_presentation_feedback_destroy(feedback->proxy);
    settled_[frame] = fate;
    pending_.erase(frame);  // feedback is gone now
}

// Reads what the compositor has sent, up to ms milliseconds, alongside Qt's
// own reader (libwayland lets several threads read in turn).
bool WaylandPresentation::WaitForEvents(int ms) {
    wl_display* display = client_->Display();
    wl_event_queue* queue = client_->Queue();
    while (wl_display_prepare_read_queue(display, queue) != 0)
        if (wl_display_dispatch_queue_pending(display, queue) < 0) return false;
    wl_display_flush(display);
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&fd, 1, ms) <= 0) {
        wl_display_cancel_read(display);
        return true;
    }
    return wl_display_read_events(display) >= 0 && wl_display_dispatch_queue_pending(display, queue) >= 0;
}
