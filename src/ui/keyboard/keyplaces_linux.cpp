// X11 and Wayland: a key code says nothing by itself (a virtual keyboard
// numbers its keys as it likes); the keymap in force says what is on it.
#include <QGuiApplication>
#include <QPointer>

#include "keyboard/keystate.h"
#include "keyboard/waylandkeymap.h"
#include "keyboard/x11keymap.h"
#include "keyboard/xkbplaces.h"

namespace {

// The display server's keymap, watched from the first key on for as long
// as the application lives; null where the platform has none (offscreen).
xkb_keymap* KeymapInForce() {
    if (!qGuiApp) return nullptr;
    static QPointer<X11Keymap> x11;
    static QPointer<WaylandKeymap> wayland;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        if (!x11) x11 = new X11Keymap(qGuiApp);
        return x11->Keymap();
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        if (!wayland) wayland = new WaylandKeymap(qGuiApp);
        return wayland->Keymap();
    }
    return nullptr;
}

}  // namespace

int KeyTracker::MainRowDigit(quint32 nativeScanCode) {
    const auto key = static_cast<xkb_keycode_t>(nativeScanCode);
    if (xkb_keymap* keymap = KeymapInForce()) return MainRowDigitInKeymap(keymap, key);
    return EvdevMainRowDigit(key);  // the standard keyboard's places
}
