// What a compositing manager of the mutter family (mutter, muffin) tells an
// X11 window that marks its frames on an extended sync counter: the window
// lists two counters in _NET_WM_SYNC_REQUEST_COUNTER, sets the second to an
// odd value before it draws a frame and to the next even value once the
// frame is drawn. For each even value the manager answers, once it has put
// the window's pixels into one of its own frames, with _NET_WM_FRAME_DRAWN
// (the value, and when it drew that frame) and later _NET_WM_FRAME_TIMINGS
// (the value, and when that frame was presented, as an offset from the
// drawing; 0 when it does not know). Both times are in the X server's time
// base, in microseconds.
//
// Here is what needs no display: the messages' words decoded, the server's
// clock as the program's, and the table of the window's pictures with what
// the manager said of each (screen/x11framesync.h does the X side).
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "game/screenport.h"
#include "screen/sentframes.h"

// One of the two messages, from the five 32-bit words of its data.
struct FrameMessage {
    enum class Kind { Drawn, Timings };
    Kind kind = Kind::Drawn;
    std::uint64_t serial = 0;  // the counter's even value that ended the frame
    std::int64_t drawnUs = 0;  // Drawn: when the manager drew its frame (server time)
    // Timings: the presentation less the drawing; none when not known.
    std::optional<std::int32_t> presentedAfterUs;
};

// The message a client message of this type carries, or none when it is
// neither of the two.
std::optional<FrameMessage> DecodeFrameMessage(std::uint32_t type, const std::uint32_t (&data)[5],
                                               std::uint32_t drawnAtom, std::uint32_t timingsAtom);

// The X server's time base as the program's clock. An X server stamps its
// events with milliseconds of CLOCK_MONOTONIC on Linux, and the manager then
// speaks in that clock's microseconds; where the server's time is not within
// a second of the program's clock (another system, or a server's 32 bits
// wrapped after 49 days), the manager adds the offset it measured, and so
// does this, from a server timestamp and the program's clock read beside it.
class ServerClock {
public:
    void Link(std::uint32_t serverMs, double programMs);
    double ToProgramMs(std::int64_t serverUs) const;
    bool Same() const { return same_; }

private:
    bool same_ = true;
    double offsetMs_ = 0;  // server less program
};

// The window's pictures: those marked on the counter with what the manager
// said of them, and those not marked (no manager, or nothing new drawn) with
// the time and source they had when sent. The counter's values are kept
// here: odd while a picture is drawn, even between.
class CountedFrames {
public:
    // The counter's value to set before the picture is drawn (odd), then
    // the one to set after it (even), which names the picture to the manager.
    std::uint64_t Begin();
    std::uint64_t End();
    // A picture sent: marked on the counter with the value End gave, or not
    // marked (0) and known as well as it will be from its source.
    SentFrame Add(std::uint64_t endValue, double sentAt, TimeSource source);
    // The manager asked the window, with a sync request, to end its next
    // frame at this value (its extended form): the counter goes there now.
    // Answers the value to set, or none when the counter is already past it.
    std::optional<std::uint64_t> SkipTo(std::uint64_t value);
    // What the manager said, the times on the program's clock by `clock`.
    void Told(const FrameMessage& message, const ServerClock& clock);
    // The fate of a picture as far as the manager has told: Pending while a
    // marked one has not had its timings and the manager answers at all.
    FrameFate FateOf(std::uint64_t frame) const;
    // The marked pictures sent before this moment that are still pending
    // are given up: they keep the moment they were sent.
    void GiveUpBefore(double programMs);
    // The manager has answered a marked picture, with a presentation time
    // (the last one it answered) or without.
    bool Answered() const { return answered_; }
    bool Presents() const { return presents_; }
    std::uint64_t Value() const { return value_; }

private:
    struct Picture {
        double sentAt = 0;
        TimeSource source = TimeSource::Sent;
        std::uint64_t endValue = 0;  // 0: not marked
        bool settled = true;         // marked: the manager's timings have come (or were given up)
        std::optional<double> presentedAt;
    };
    std::uint64_t value_ = 0;
    KeptPictures<Picture> pictures_;
    std::map<std::uint64_t, std::uint64_t> byValue_;  // even value → picture
    std::map<std::uint64_t, std::int64_t> drawnUs_;   // even value → when the manager drew it
    bool answered_ = false;
    bool presents_ = false;
};
