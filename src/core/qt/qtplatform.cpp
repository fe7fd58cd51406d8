#include "qt/qtplatform.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>

std::optional<std::string> PlatformToAsk(const char* waylandDisplay, const char* qtPlatform) {
    const auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
    if (!set(waylandDisplay) || set(qtPlatform)) return std::nullopt;
    // X11 stays the way in where Qt's Wayland plugin cannot start (missing,
    // or the compositor refuses it).
    return "wayland;xcb";
}

void AskForPlatform() {
    if (const auto platform = PlatformToAsk(std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM")))
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
}
