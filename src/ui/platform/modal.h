// Showing a window modally, with a loop of its own in which every timer
// keeps ticking.
#pragma once

class QWidget;

// Centres the window (platform/placement.h), shows it application-modal and
// returns once it has been closed; a minimised window stays open.
void ShowModal(QWidget* window);
