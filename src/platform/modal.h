// Showing windows as the designs ask: centred on the screen, modally with a
// loop of their own in which every timer keeps ticking.
#pragma once

class QWidget;

void CentreOnScreen(QWidget* window);

// Shows the window application-modal and returns once it is hidden again.
void ShowModal(QWidget* window);
