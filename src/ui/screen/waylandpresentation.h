// When a Wayland compositor showed each picture of a window: the
// presentation-time protocol (wp_presentation), bound on the program's own
// queue (display/waylandclient.h), so that Qt's dispatching is not touched.
// Its word on each commit: shown at a refresh, discarded, or still pending.
#pragma once

#include <time.h>

#include <cstdint>
#include <map>
#include <memory>

class QWindow;
class WaylandClient;
struct wp_presentation;
struct wp_presentation_feedback;

class WaylandPresentation {
public:
    // Null where the program is not on Wayland or the compositor offers no
    // presentation feedback.
    static std::unique_ptr<WaylandPresentation> OnQtDisplay();
    WaylandPresentation(std::shared_ptr<WaylandClient> client, wp_presentation* presentation);
    ~WaylandPresentation();
    WaylandPresentation(const WaylandPresentation&) = delete;
    WaylandPresentation& operator=(const WaylandPresentation&) = delete;

    // Asks for the fate of the window's next commit; answers the number that
    // names it, or 0 when the window has no surface now.
    std::uint64_t FollowNextCommit(QWindow* window);
    // The compositor's word on a commit as far as it has come, waiting up to
    // waitMs for it while it is still pending.
    enum class Word { Presented, Discarded, Pending, Unknown };
    struct Fate {
        Word word = Word::Unknown;
        double at = 0;  // Presented: the refresh, in monotonic milliseconds
    };
    Fate FateOf(std::uint64_t frame, int waitMs);
    // The monotonic milliseconds (the program's clock) of a time on the
    // clock the compositor names for its presentation times.
    static double ToProgramMs(clockid_t clock, std::uint64_t sec, std::uint32_t nsec);

private:
    struct Feedback;
    static void OnClockId(void* data, wp_presentation*, std::uint32_t clockId);
    static void OnSyncOutput(void*, wp_presentation_feedback*, struct wl_output*) {}
    static void OnPresented(void* data, wp_presentation_feedback*, std::uint32_t secHi, std::uint32_t secLo,
                            std::uint32_t nsec, std::uint32_t refresh, std::uint32_t seqHi, std::uint32_t seqLo,
                            std::uint32_t flags);
    static void OnDiscarded(void* data, wp_presentation_feedback*);
    void Settle(Feedback* feedback, Fate fate);
    bool WaitForEvents(int ms);

    std::shared_ptr<WaylandClient> client_;
    wp_presentation* presentation_;
    clockid_t clock_ = CLOCK_MONOTONIC;
    std::uint64_t lastFrame_ = 0;
    std::map<std::uint64_t, std::unique_ptr<Feedback>> pending_;
    std::map<std::uint64_t, Fate> settled_;
};
