// Windows: every window reaches the screen through the desktop window
// manager's composition (screen/dwmscreen.h); Qt's offscreen platform has no
// screen behind it.
#include <QGuiApplication>

#include "screen/dwmscreen.h"
#include "screen/noscreen.h"
#include "screen/screen.h"

std::unique_ptr<ScreenBackEnd> ChooseBackEnd(ShownPicture& picture) {
    if (QGuiApplication::platformName() == QLatin1String("windows")) return std::make_unique<DwmScreen>(picture);
    return std::make_unique<NoScreen>(&picture);
}
