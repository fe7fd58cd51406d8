// The keymap the X server has now, read on Qt's own xcb connection.
#pragma once

#include <xkbcommon/xkbcommon.h>
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

struct xcb_connection_t;

class X11Keymap final : public QObject, public QAbstractNativeEventFilter {
public:
    // Watches the server's keymap for the application's lifetime (the owner).
    explicit X11Keymap(QObject* owner);
    ~X11Keymap() override;
    X11Keymap(const X11Keymap&) = delete;
    X11Keymap& operator=(const X11Keymap&) = delete;

    // The core keyboard's keymap as it is now, or null where the server has
    // no XKB. Read again after the server announced a change.
    xkb_keymap* Keymap();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_connection_t* connection_ = nullptr;
    std::uint8_t xkbFirstEvent_ = 0;
    std::int32_t device_ = -1;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    bool stale_ = true;
};
