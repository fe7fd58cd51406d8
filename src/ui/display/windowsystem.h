// What the window system under the program can do for its windows.
#pragma once

// Whether the platform plugin in use sets a whole window's opacity (X11 with
// a compositing manager or without one, Windows). Qt's Wayland plugin cannot:
// a window there blends by the alpha of its own picture, and a call would
// only print a warning.
bool SetsWindowOpacity();
