// What Xwayland's Present extension tells a window drawn by core X
// requests, as Qt's raster back end draws the field (PutImage, here
// PolyFillRectangle): after each picture it asks PresentNotifyMSC for the
// next MSC and prints the completion's UST beside the moment the picture
// was sent, for bench/xwayland_present.sh to hold against the Wayland
// compositor's own record of when the picture was presented.
//
// Usage: xwayland_present_probe [PICTURES=20] [GAP_MS=300]
// Prints "offset MS" (CLOCK_MONOTONIC less CLOCK_MONOTONIC_RAW, read before
// each picture), then per picture
//   picture INDEX SENT_MS UST_MS MSC   (UST_MS "none": no completion in GAP_MS)
// all on CLOCK_MONOTONIC. The window is titled "presentprobe".
#include <unistd.h>
#include <xcb/present.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double Ms(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int pictures = argc > 1 ? std::atoi(argv[1]) : 20;
    const int gapMs = argc > 2 ? std::atoi(argv[2]) : 300;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &xcb_present_id);
    if (!present || !present->present) {
        std::fprintf(stderr, "no Present extension\n");
        return 1;
    }
    std::free(xcb_present_query_version_reply(c, xcb_present_query_version(c, 1, 2), nullptr));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, values);
    static const char kTitle[] = "presentprobe";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof kTitle - 1,
                        kTitle);
    xcb_map_window(c, window);
    xcb_present_select_input(c, xcb_generate_id(c), window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    std::uint32_t colour = 0xFF00FF;
    xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &colour);
    xcb_flush(c);
    sleep(2);  // mapped and shown by the compositor
    for (int i = 0; i < pictures; ++i) {
        std::printf("offset %.3f\n", Ms(CLOCK_MONOTONIC) - Ms(CLOCK_MONOTONIC_RAW));
        colour = i % 2 ? 0x0000FF : 0xFF00FF;
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t all{0, 0, 300, 200};
        xcb_poly_fill_rectangle(c, window, gc, 1, &all);
        // The next MSC: divisor 1, remainder 0.
        xcb_present_notify_msc(c, window, static_cast<std::uint32_t>(i + 1), 0, 1, 0);
        xcb_flush(c);
        const double sent = Ms(CLOCK_MONOTONIC);
        bool told = false;
        while (Ms(CLOCK_MONOTONIC) < sent + gapMs) {
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e) {
                usleep(200);
                continue;
            }
            const auto* g = reinterpret_cast<const xcb_present_complete_notify_event_t*>(e);
            if ((e->response_type & 0x7f) == XCB_GE_GENERIC && g->event_type == XCB_PRESENT_EVENT_COMPLETE_NOTIFY &&
                g->serial == static_cast<std::uint32_t>(i + 1)) {
                std::printf("picture %d %.3f %.3f %llu\n", i, sent, static_cast<double>(g->ust) / 1e3,
                            static_cast<unsigned long long>(g->msc));
                told = true;
            }
            std::free(e);
        }
        if (!told) std::printf("picture %d %.3f none 0\n", i, sent);
        std::fflush(stdout);
    }
    xcb_disconnect(c);
    return 0;
}
