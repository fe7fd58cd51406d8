#include "display/waylandclient.h"

#include <wayland-client.h>
#include <QGuiApplication>
#include <algorithm>

// Qt hands its Wayland display out publicly from 6.5 on (where its GUI
// library has Wayland's interface, a feature Qt 6.4 has no name for);
// before, only through its private platform interface. Only then does this
// file see Qt's private headers (src/ui/CMakeLists.txt).
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#define KVADRIKS_QT_WAYLAND_PUBLIC QT_CONFIG(wayland)
#else
#define KVADRIKS_QT_WAYLAND_PUBLIC 0
#endif
#if !KVADRIKS_QT_WAYLAND_PUBLIC
#include <qpa/qplatformnativeinterface.h>
#endif

wl_display* WaylandClient::QtDisplay() {
    if (!qGuiApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
#if KVADRIKS_QT_WAYLAND_PUBLIC
    auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    return wayland ? wayland->display() : nullptr;
#else
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
#endif
}

std::shared_ptr<WaylandClient> WaylandClient::Shared() {
    static std::weak_ptr<WaylandClient> shared;
    wl_display* display = QtDisplay();
    if (!display) return nullptr;
    std::shared_ptr<WaylandClient> client = shared.lock();
    if (!client || client->Display() != display) {
        client = std::make_shared<WaylandClient>(display);
        shared = client;
    }
    return client;
}

WaylandClient::WaylandClient(wl_display* display) : display_(display) {
    if (!display_) return;
    queue_ = wl_display_create_queue(display_);
    wrapper_ = static_cast<wl_proxy*>(wl_proxy_create_wrapper(display_));
    if (!queue_ || !wrapper_) return;
    wl_proxy_set_queue(wrapper_, queue_);
    registry_ = wl_display_get_registry(reinterpret_cast<wl_display*>(wrapper_));
    static const wl_registry_listener listener = {&OnGlobal, &OnGlobalRemove};
    wl_registry_add_listener(registry_, &listener, this);
    Roundtrip();
}

WaylandClient::~WaylandClient() {
    if (registry_) wl_registry_destroy(registry_);
    if (wrapper_) wl_proxy_wrapper_destroy(wrapper_);
    if (queue_) wl_event_queue_destroy(queue_);
}

wl_proxy* WaylandClient::Bind(const wl_interface* interface, std::uint32_t maxVersion) {
    if (!registry_) return nullptr;
    const auto it =
        std::find_if(Globals.begin(), Globals.end(), [&](const Global& g) { return g.interface == interface->name; });
    if (it == Globals.end()) return nullptr;
    return static_cast<wl_proxy*>(wl_registry_bind(registry_, it->name, interface, std::min(it->version, maxVersion)));
}

bool WaylandClient::DispatchPending() { return queue_ && wl_display_dispatch_queue_pending(display_, queue_) >= 0; }

bool WaylandClient::Roundtrip() { return queue_ && wl_display_roundtrip_queue(display_, queue_) >= 0; }

void WaylandClient::OnGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface,
                             std::uint32_t version) {
    static_cast<WaylandClient*>(data)->Globals.push_back({name, interface, version});
}

void WaylandClient::OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto& globals = static_cast<WaylandClient*>(data)->Globals;
    std::erase_if(globals, [&](const Global& g) { return g.name == name; });
}
