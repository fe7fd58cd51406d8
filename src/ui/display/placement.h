// Placing windows as the designs ask: centred on the screen, frame included,
// and placed once more when the window manager has framed them.
#pragma once

#include <QMargins>
#include <functional>

class QWidget;

// Centres the window's outer rectangle, frame included, on the screen, with
// the size its layout gives it. The frame is known only once the window
// manager has framed the shown window; until then the last framed window's
// frame stands in, and the window is centred again when its own turns out
// different.
void CentreOnScreen(QWidget* window);
void MoveToCentre(QWidget* window);

// Runs `place` now and again each time the window's frame turns out other
// than the one it was placed with, until the window is closed.
void PlaceWhenFramed(QWidget* window, std::function<void()> place);
// The frame the window is being placed with: its own once known.
QMargins ExpectedFrame(QWidget* window);
