#include "keyboard/x11keymap.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <QAbstractEventDispatcher>
#include <QGuiApplication>

namespace {

// Every XKB event has the extension's one event number; the byte after it
// tells which (xcb/xkb.h has them, but it does not compile as C++).
constexpr std::uint8_t kXkbNewKeyboardNotify = 0;
constexpr std::uint8_t kXkbMapNotify = 1;

}  // namespace

X11Keymap::X11Keymap(QObject* owner) : QObject(owner) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c)) return;
    // Qt has set the extension up on this connection already and asked for its
    // keymap events; this only learns their number.
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbFirstEvent_, nullptr))
        return;
    device_ = xkb_x11_get_core_keyboard_device_id(c);
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (device_ < 0 || !context_) return;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
    connection_ = c;
    dispatcher->installNativeEventFilter(this);
}

X11Keymap::~X11Keymap() {
    if (auto* dispatcher = QAbstractEventDispatcher::instance(); dispatcher && connection_)
        dispatcher->removeNativeEventFilter(this);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

xkb_keymap* X11Keymap::Keymap() {
    if (!connection_) return nullptr;
    if (stale_) {
        // Cleared first: a change announced while this reads is read next time.
        stale_ = false;
        if (xkb_keymap* fresh =
                xkb_x11_keymap_new_from_device(context_, connection_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
            xkb_keymap_unref(keymap_);
            keymap_ = fresh;
        }
    }
    return keymap_;
}

bool X11Keymap::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        stale_ = true;  // xmodmap and the like
    } else if (type == xkbFirstEvent_) {
        const std::uint8_t xkbType = event->pad0;
        if (xkbType == kXkbNewKeyboardNotify || xkbType == kXkbMapNotify) stale_ = true;
    }
    return false;  // Qt reads the same events for its own keymap
}
