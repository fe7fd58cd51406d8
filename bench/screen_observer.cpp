// An X client of its own that watches the display server's pixels at the
// centres of the field's squares and reports how long each square was seen
// lit (fuchsia). It knows nothing of the program but where its field stands
// on the screen and how many squares the grid has; it works on a display
// without a compositor, where the root window's pixels are what is shown.
//
// Usage: screen_observer FIELD_X FIELD_Y SQUARES [pause_us=50] [FIELD_W=500 FIELD_H=450]
// Prints "ready" once it watches, then one line per flash as it ends:
//   flash INDEX SEEN_MS HALF_WIDTH_MS START_MS
// SEEN_MS is the time between the midpoints of the two changes' brackets; each
// change lies between the sending of the last poll that saw the old colour and
// the reply to the first that saw the new one, so the seen time is exact to
// within HALF_WIDTH_MS. START_MS is on CLOCK_MONOTONIC. Ends on SIGTERM or
// SIGINT with a line "polls N median_ms P99_ms".
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

volatile std::sig_atomic_t stop = 0;
void OnSignal(int) { stop = 1; }

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

constexpr std::uint32_t kFuchsia = 0xFF00FF;

struct Point {
    int x, y;
};

// The grid the field lays out: columns and rows as square as they come,
// numbered column by column.
std::vector<Point> Centres(int n, int fieldW, int fieldH) {
    int c = static_cast<int>(std::sqrt(static_cast<double>(n)));
    if (c * c < n) ++c;
    int r = n / c;
    if (c * r < n) ++r;
    const int s = std::min(fieldH / r, 100);
    const int x0 = (fieldW - c * s) / 2, y0 = (fieldH - r * s) / 2;
    std::vector<Point> out;
    for (int i = 0; i < n; ++i) out.push_back({x0 + (i / r) * s + s / 2, y0 + (i % r) * s + s / 2});
    return out;
}

struct Watch {
    Point at;
    bool lit = false;
    double litLo = 0, litHi = 0;  // bracket of the change to lit
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FIELD_X FIELD_Y SQUARES [pause_us] [FIELD_W FIELD_H]\n", argv[0]);
        return 2;
    }
    const int fx = std::atoi(argv[1]), fy = std::atoi(argv[2]), n = std::atoi(argv[3]);
    const long pauseUs = argc > 4 ? std::atol(argv[4]) : 50;
    const int fw = argc > 6 ? std::atoi(argv[5]) : 500, fh = argc > 6 ? std::atoi(argv[6]) : 450;
    if (n < 1) return 2;

    int screenNo = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNo);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNo; ++i) xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;

    std::vector<Watch> watches;
    for (const Point& p : Centres(n, fw, fh)) watches.push_back({{fx + p.x, fy + p.y}});

    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<xcb_get_image_cookie_t> cookies(watches.size());
    std::vector<double> pollMs;
    double prevSent = NowMs();
    const timespec pause{0, pauseUs * 1000};
    while (!stop) {
        // All requests go out before the first reply is awaited: one round
        // trip per poll, whatever the number of squares.
        const double sent = NowMs();
        for (std::size_t i = 0; i < watches.size(); ++i)
            cookies[i] = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(watches[i].at.x),
                                       static_cast<std::int16_t>(watches[i].at.y), 1, 1, ~0u);
        std::vector<std::uint32_t> pixels(watches.size(), 0);
        bool lost = false;
        for (std::size_t i = 0; i < watches.size(); ++i) {
            xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookies[i], nullptr);
            if (!reply) {
                lost = true;
                continue;
            }
            const std::uint8_t* d = xcb_get_image_data(reply);
            if (xcb_get_image_data_length(reply) >= 3)
                pixels[i] = static_cast<std::uint32_t>(d[0] | d[1] << 8 | d[2] << 16);
            std::free(reply);
        }
        const double received = NowMs();
        if (lost && xcb_connection_has_error(c)) break;
        pollMs.push_back(received - sent);
        for (std::size_t i = 0; i < watches.size() && !lost; ++i) {
            Watch& w = watches[i];
            const bool lit = pixels[i] == kFuchsia;
            if (lit == w.lit) continue;
            // The change came after the previous poll was sent and before this
            // one was answered.
            if (lit) {
                w.litLo = prevSent;
                w.litHi = received;
            } else {
                const double seen = (prevSent + received) / 2 - (w.litLo + w.litHi) / 2;
                const double half = (received - prevSent) / 2 + (w.litHi - w.litLo) / 2;
                std::printf("flash %zu %.3f %.3f %.3f\n", i, seen, half, (w.litLo + w.litHi) / 2);
                std::fflush(stdout);
            }
            w.lit = lit;
        }
        prevSent = sent;
        if (pauseUs > 0) nanosleep(&pause, nullptr);
    }
    std::sort(pollMs.begin(), pollMs.end());
    if (!pollMs.empty())
        std::printf("polls %zu %.3f %.3f\n", pollMs.size(), pollMs[pollMs.size() / 2],
                    pollMs[static_cast<std::size_t>(0.99 * static_cast<double>(pollMs.size() - 1))]);
    xcb_disconnect(c);
    return 0;
}
