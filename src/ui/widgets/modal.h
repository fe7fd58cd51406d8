// Showing a window modally, with a loop of its own in which every timer
// keeps ticking.
#pragma once

class QWidget;

// The window a dialog about to open is opened from, to be its parent: the
// modal window in front (the one taking input), else the active window,
// else none. A dialog with a parent belongs to that window on the desktop:
// it stays in front of it and has no task-bar entry of its own.
QWidget* OpeningWindow();

// Centres the window (display/placement.h), shows it application-modal and
// returns once it has been closed; a minimised window stays open.
void ShowModal(QWidget* window);
