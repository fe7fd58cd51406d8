// What the window system under the program can do for its windows.
#pragma once

// Whether the platform plugin in use sets a whole window's opacity (X11 with
// a compositing manager or without one, Windows). Qt's Wayland plugin cannot:
// a window there blends by the alpha of its own picture, and a call would
// only print a warning.
bool SetsWindowOpacity();

// From now on every window of the application that goes (hidden, closed or
// destroyed) first lets the window system finish with it: on Qt 6.4's
// Wayland platform it waits for the compositor's answer to its last frame
// (display/waylandwindows.cpp); elsewhere there is nothing to wait for
// (display/windowsystem_win.cpp). Once, with the application object there
// and before the first window.
void SettleWindowsAsTheyGo();
