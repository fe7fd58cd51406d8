#include "screen/displaysync.h"

#include <QGuiApplication>
#include <cstdlib>

#include <wayland-client.h>

#include "display/waylandclient.h"
#include "system/clock.h"

#if defined(KVADRIKS_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

double WaitForDisplay() {
#if defined(KVADRIKS_HAVE_XCB) && QT_CONFIG(xcb)
    // Only the xcb platform's own connection: others (offscreen) may answer
    // the same interface with no connection behind it.
    auto* x11 = qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr; c && !xcb_connection_has_error(c)) {
        xcb_flush(c);
        // The moment the picture is in the server's hands. The server carries
        // it out as soon as it reads it; the answer below comes later, after
        // two wake-ups (Qt's reader thread, then this one) that a busy machine
        // delays by milliseconds, so that moment is the better measure.
        const double sent = ProgramClock().MonotonicMs();
        // An X server carries out one client's requests in order: once the
        // answer to a request sent after the picture is here, the picture is
        // on the screen (on a display without a compositor; with one, it is in
        // the window and reaches the screen with a later frame).
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return sent;
    }
#endif
    // Wayland: the commit goes to the compositor now rather than when Qt's
    // loop flushes next. When it is shown the compositor tells later, where
    // it offers presentation feedback (screen/waylandpresentation.h); this
    // moment stands in until then, and for good where it offers none.
    if (wl_display* wayland = WaylandClient::QtDisplay()) wl_display_flush(wayland);
    return ProgramClock().MonotonicMs();
}
