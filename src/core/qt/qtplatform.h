// The window system the game asks Qt for, before its application object
// exists. On a Wayland desktop the game runs on Wayland itself, where the
// compositor tells when each flash was shown (presented); through XWayland
// it could only say when it sent them. Which one Qt takes by itself depends
// on how it was built (Qt's own default is X11, and its session rules send
// GNOME there), so the game does not leave it to Qt. The player's own
// QT_QPA_PLATFORM always stands.
#pragma once

#include <optional>
#include <string>

// The value QT_QPA_PLATFORM should get, given the environment's
// WAYLAND_DISPLAY and QT_QPA_PLATFORM (null where unset); nothing when Qt
// is to be left as it is. An empty variable counts as unset, as Qt reads it.
std::optional<std::string> PlatformToAsk(const char* waylandDisplay, const char* qtPlatform);

// Sets QT_QPA_PLATFORM as PlatformToAsk says for this process's environment.
void AskForPlatform();
