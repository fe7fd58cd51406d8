#include "keyboard/waylandkeymap.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>

#include "display/waylandclient.h"

namespace {

// Our keyboard hears every key too: Qt's keyboard handles them.
void IgnoreEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void IgnoreLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void IgnoreKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void IgnoreModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void IgnoreRepeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
void IgnoreName(void*, wl_seat*, const char*) {}

// seat 5 is the first with wl_keyboard.release; the keyboard's events up to
// repeat_info (version 4) have handlers below.
constexpr std::uint32_t kSeatVersion = 5;

}  // namespace

WaylandKeymap::WaylandKeymap(QObject* owner) : QObject(owner) {
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    client_ = WaylandClient::Shared();
    if (!client_ || !context_) return;
    seat_ = reinterpret_cast<wl_seat*>(client_->Bind(&wl_seat_interface, kSeatVersion));
    if (!seat_) return;
    static const wl_seat_listener seatListener = {&OnCapabilities, &IgnoreName};
    wl_seat_add_listener(seat_, &seatListener, this);
    // The seat's capabilities, then the keyboard's first keymap.
    client_->Roundtrip();
    if (keyboard_) client_->Roundtrip();
}

WaylandKeymap::~WaylandKeymap() {
    if (keyboard_) {
        if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(keyboard_);
        else
            wl_keyboard_destroy(keyboard_);
    }
    if (seat_) {
        if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(seat_);
        else
            wl_seat_destroy(seat_);
    }
    client_.reset();
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

xkb_keymap* WaylandKeymap::Keymap() {
    // A new keymap comes before the first key that needs it; Qt has read
    // that far when it hands us the key.
    if (client_) client_->DispatchPending();
    return keymap_;
}

void WaylandKeymap::OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* self = static_cast<WaylandKeymap*>(data);
    if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) || self->keyboard_) return;
    self->keyboard_ = wl_seat_get_keyboard(seat);
    static const wl_keyboard_listener keyboardListener = {&OnKeymap,  &IgnoreEnter,     &IgnoreLeave,
                                                          &IgnoreKey, &IgnoreModifiers, &IgnoreRepeat};
    wl_keyboard_add_listener(self->keyboard_, &keyboardListener, self);
}

void WaylandKeymap::OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    auto* self = static_cast<WaylandKeymap*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        // From version 7 on the compositor may hand the same read-only memory
        // to every client: a private mapping, never written.
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            const auto* text = static_cast<const char*>(map);
            if (xkb_keymap* fresh =
                    xkb_keymap_new_from_buffer(self->context_, text, strnlen(text, size), XKB_KEYMAP_FORMAT_TEXT_V1,
                                               XKB_KEYMAP_COMPILE_NO_FLAGS)) {
                xkb_keymap_unref(self->keymap_);
                self->keymap_ = fresh;
            }
            munmap(map, size);
        }
    }
    close(fd);
}
