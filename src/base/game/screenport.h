// The screen the field is shown on, as the game asks it: put the picture
// drawn so far on the screen, and later, when the screen showed it and how
// that is known. The window hands in the back end of the display system the
// program runs on (ui/screen/); the tests hand in a manual one.
#pragma once

#include <cstdint>
#include <string_view>

// Where the time of a picture comes from, the surest first.
enum class TimeSource {
    // The system said when the picture reached the screen (Wayland's
    // presentation feedback): the refresh that first showed it.
    Presented,
    // A bare X server carried it out, with no compositing manager between:
    // the server's pixels are the screen's.
    Server,
    // Nothing better is known: the moment the picture was sent. A
    // compositor may show it a frame or two later.
    Sent,
};

// The word each source has in the trace and wherever it is spelled.
constexpr std::string_view SourceName(TimeSource source) {
    switch (source) {
        case TimeSource::Presented: return "presented";
        case TimeSource::Server: return "server";
        case TimeSource::Sent: break;
    }
    return "sent";
}

// A time taken from two pictures is only as sure as the less sure of them.
constexpr TimeSource LessSure(TimeSource a, TimeSource b) { return a > b ? a : b; }

// A picture Present sent: the number to ask about it by, and the monotonic
// milliseconds (the program's clock) at which it went to the display.
struct SentFrame {
    std::uint64_t id = 0;
    double sentAt = 0;
};

// What became of a picture, as far as the screen has told.
struct FrameFate {
    enum class Kind {
        Shown,       // on the screen from `at`, known from `source`
        NeverShown,  // dropped or replaced before any refresh took it
        Pending,     // not told yet
    };
    Kind kind = Kind::NeverShown;
    double at = 0;  // monotonic milliseconds
    TimeSource source = TimeSource::Sent;
};

class Screen {
public:
    virtual ~Screen() = default;
    // Puts everything drawn on the field so far on the screen now.
    virtual SentFrame Present() = 0;
    // What became of a picture Present sent; while the screen has not told
    // yet, waits for its word up to waitMs (0: only what has come).
    virtual FrameFate FateOf(std::uint64_t frame, int waitMs) = 0;
};
