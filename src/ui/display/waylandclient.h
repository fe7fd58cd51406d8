// A Wayland client of the program's own on the display Qt is connected to:
// an event queue of its own, so that Qt's dispatching never runs our
// handlers and ours never runs Qt's, and the globals the compositor offers.
// Whatever needs a Wayland object Qt does not hand out (the keyboard's
// keymap, presentation feedback) binds it here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_event_queue;
struct wl_interface;
struct wl_proxy;
struct wl_registry;

class WaylandClient {
public:
    // Qt's display connection, or null when the program does not run on
    // Qt's Wayland platform.
    static wl_display* QtDisplay();

    // The program's one client on Qt's display, for everything that binds
    // there (one queue, one list of globals); it lives while someone holds it.
    // Null when the program is not on Wayland.
    static std::shared_ptr<WaylandClient> Shared();

    // Lists the globals on the display (one round trip on its own queue).
    explicit WaylandClient(wl_display* display);
    ~WaylandClient();
    WaylandClient(const WaylandClient&) = delete;
    WaylandClient& operator=(const WaylandClient&) = delete;

    // A global of this interface bound on the client's queue, at its version
    // or maxVersion, whichever is lower; null when the compositor has none.
    // The proxy is the caller's to destroy.
    wl_proxy* Bind(const wl_interface* interface, std::uint32_t maxVersion);
    // Runs the handlers of the events already read for this queue; false once
    // the connection has failed.
    bool DispatchPending();
    // Waits until the compositor has answered everything sent so far, running
    // the handlers of this queue meanwhile; false once the connection has failed.
    bool Roundtrip();

    wl_display* Display() const { return display_; }
    wl_event_queue* Queue() const { return queue_; }

    struct Global {
        std::uint32_t name;
        std::string interface;
        std::uint32_t version;
    };
    std::vector<Global> Globals;

private:
    static void OnGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry*, std::uint32_t name);

    wl_display* display_;
    wl_event_queue* queue_ = nullptr;
    wl_proxy* wrapper_ = nullptr;  // the display, with its new objects on our queue
    wl_registry* registry_ = nullptr;
};
