// The keymap the Wayland compositor gives the program's keyboard, kept from
// a keyboard of our own on our own event queue.
#pragma once

#include <xkbcommon/xkbcommon.h>
#include <QObject>
#include <cstdint>
#include <memory>

class WaylandClient;
struct wl_keyboard;
struct wl_seat;

class WaylandKeymap final : public QObject {
public:
    // Binds the first seat and its keyboard with the program's Wayland
    // client, for the application's lifetime (the owner).
    explicit WaylandKeymap(QObject* owner);
    ~WaylandKeymap() override;

    // The keymap the compositor sent last, or null before it sent one.
    xkb_keymap* Keymap();

private:
    static void OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
    static void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size);

    std::shared_ptr<WaylandClient> client_;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
};
