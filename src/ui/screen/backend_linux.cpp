// Linux and the other POSIX desktops: X11 through Qt's xcb connection,
// Wayland through Qt's display, else no display at all.
#include "screen/noscreen.h"
#include "screen/screen.h"
#include "screen/waylandscreen.h"
#include "screen/x11screen.h"

std::unique_ptr<ScreenBackEnd> ChooseBackEnd(ShownPicture& picture) {
    if (auto x11 = X11Screen::ForQtConnection(picture)) return x11;
    if (auto wayland = WaylandScreenOnQtDisplay(picture)) return wayland;
    return std::make_unique<NoScreen>(&picture);
}
