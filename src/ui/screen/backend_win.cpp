// Windows: the desktop window manager composites every window, and Qt
// Widgets says nothing of its frames; a picture is timed when it is sent.
#include "screen/noscreen.h"
#include "screen/screen.h"

std::unique_ptr<ScreenBackEnd> ChooseBackEnd(ShownPicture& picture) { return std::make_unique<NoScreen>(&picture); }
