#include "display/windowsystem.h"

// Only Qt's Wayland platform has a window wait as it goes
// (display/waylandwindows.h).
void SettleWindowsAsTheyGo() {}
