#include "screen/x11screen.h"

#include <qpa/qplatformnativeinterface.h>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <string>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "screen/x11framesync.h"
#include "system/clock.h"

namespace {

// Xwayland names its RandR outputs after itself (XWAYLAND0, XWAYLAND1 …),
// as it has since its first releases; no other X server does. Newer ones
// (23.1 on) also offer an XWAYLAND extension, Debian 12's 22.1 does not.
bool OutputsNamedXwayland(xcb_connection_t* c, int screenNumber) {
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present) return false;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screen.rem > 0; ++i) xcb_screen_next(&screen);
    if (screen.rem == 0) return false;
    // Screen resources "current" come with RandR 1.3: no probing of outputs.
    std::free(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 3), nullptr));
    auto* resources = xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, screen.data->root), nullptr);
    if (!resources) return false;
    bool named = false;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources);
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources);
    for (int i = 0; i < count && !named; ++i) {
        auto* info = xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr);
        if (!info) continue;
        const std::string name(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info)),
                               static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info)));
        named = name.rfind("XWAYLAND", 0) == 0;
        std::free(info);
    }
    std::free(resources);
    return named;
}

}  // namespace

std::unique_ptr<X11Screen> X11Screen::ForQtConnection(ShownPicture& picture) {
    // Only the xcb platform's own connection: others (offscreen) may answer
    // the same interface with no connection behind it.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c)) return nullptr;
    // The screen Qt's windows are on (DISPLAY's, ":0.1" → 1).
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    const auto screen = native ? static_cast<int>(reinterpret_cast<std::intptr_t>(
                                     native->nativeResourceForIntegration(QByteArrayLiteral("x11screen"))))
                               : 0;
    return std::make_unique<X11Screen>(picture, c, screen);
}

X11Screen::X11Screen(ShownPicture& picture, xcb_connection_t* connection, int screenNumber)
    : picture_(picture), connection_(connection) {
    // Asked once: the server does not change under a connection. Its vendor
    // string is Xorg's, and a WAYLAND_DISPLAY in the environment says
    // nothing of the server this program talks to.
    static constexpr char kXwayland[] = "XWAYLAND";
    const auto extension = xcb_query_extension(connection_, sizeof kXwayland - 1, kXwayland);
    const std::string selection = "_NET_WM_CM_S" + std::to_string(screenNumber);
    const auto atom = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(selection.size()), selection.data());
    if (xcb_query_extension_reply_t* r = xcb_query_extension_reply(connection_, extension, nullptr)) {
        xwayland_ = r->present != 0;
        std::free(r);
    }
    if (!xwayland_) xwayland_ = OutputsNamedXwayland(connection_, screenNumber);
    if (xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(connection_, atom, nullptr)) {
        managerSelection_ = r->atom;
        std::free(r);
    }
    // Through XWayland the pictures are not marked: the Wayland compositor
    // shows Xwayland's surface, whose commits follow the X requests on
    // Xwayland's own schedule, and weston's window manager tells no frames.
    if (!xwayland_) sync_ = X11FrameSync::OnConnection(connection_);
}

X11Screen::~X11Screen() = default;

CountedFrames& X11Screen::Frames() { return sync_ ? sync_->Frames() : unmarked_; }
const CountedFrames& X11Screen::Frames() const { return sync_ ? sync_->Frames() : unmarked_; }

SentFrame X11Screen::Present() {
    // Under a manager (as the last picture found) a new picture is marked on
    // the window's counter, odd while it is drawn and even once it is, in
    // the same stream of requests as the drawing: the server carries them
    // out in that order, and the manager takes the even value as the frame.
    QWindow* window = picture_.Window();
    const bool marked = sync_ && composited_ && picture_.HasChanges() && window && window->handle() &&
                        sync_->Follow(static_cast<std::uint32_t>(window->winId()));
    if (marked) sync_->BeginFrame();
    picture_.PaintChanges();
    const std::uint64_t endValue = marked ? sync_->EndFrame() : 0;
    xcb_flush(connection_);
    // The moment the picture is in the server's hands. The server carries
    // it out as soon as it reads it; the answer below comes later, after two
    // wake-ups (Qt's reader thread, then this one) that a busy machine
    // delays by milliseconds, so that moment is the better measure.
    const double sent = ProgramClock().MonotonicMs();
    // An X server carries out one client's requests in order: once the
    // answer to a request sent after the picture is here, the picture is in
    // the window. The request asks who holds the compositing manager's
    // selection now, after the picture: no owner, and the window's pixels
    // were the screen's. No answer (the connection failed) proves nothing.
    composited_ = true;
    if (managerSelection_ != XCB_ATOM_NONE) {
        const auto cookie = xcb_get_selection_owner(connection_, managerSelection_);
        if (xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(connection_, cookie, nullptr)) {
            composited_ = r->owner != XCB_NONE;
            std::free(r);
        }
    } else {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    // A manager gone meanwhile leaves the mark unread: the server's pixels
    // were the screen's.
    const TimeSource source = xwayland_ || composited_ ? TimeSource::Sent : TimeSource::Server;
    return Frames().Add(composited_ ? endValue : 0, sent, source);
}

FrameFate X11Screen::FateOf(std::uint64_t frame, int waitMs) {
    if (sync_ && waitMs > 0 && Frames().FateOf(frame).kind == FrameFate::Kind::Pending) {
        sync_->WaitFor(frame, waitMs);
        // Waited for in vain: the manager does not answer (any more), and
        // neither this picture nor those sent before it will hear more.
        if (Frames().FateOf(frame).kind == FrameFate::Kind::Pending)
            Frames().GiveUpBefore(ProgramClock().MonotonicMs() - waitMs);
    }
    return Frames().FateOf(frame);
}

std::string_view X11Screen::Between() const {
    if (xwayland_) return "xwayland";
    if (!composited_) return "x11 bare";
    if (!Frames().Answered()) return "x11 composited";
    return Frames().Presents() ? "x11 composited presented" : "x11 composited drawn";
}
