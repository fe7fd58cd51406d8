// Fonts as the window designs name them. "MS Sans Serif" is asked for by
// name; where the system lacks it a free face of close metrics stands in.
#pragma once

#include <QFont>

inline constexpr const char* kDesignFace = "MS Sans Serif";

// Points to pixels on the 96-dot-per-inch screen the designs were made for.
int PointsToPixels(int points);

// A design font given by its character height in pixels.
QFont DesignFont(int pixelHeight, bool bold = false);

// Registers the stand-in faces; call once before the first window.
void InstallFontSubstitutes();

// The stand-ins, and the 8-point design font for every window that names no
// font of its own: what the program sets up before its first window.
void UseDesignFonts();
