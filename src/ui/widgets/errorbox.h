// The application's standard error box, and the guard every window handler
// runs its work in: no exception crosses into Qt.
#pragma once

#include <exception>

class QWidget;

// Error icon, the application title as caption, the message with a full stop.
void ShowStandardError(const std::exception& error);

template <class F>
void Guarded(F&& work) noexcept {
    try {
        work();
    } catch (const std::exception& e) {
        ShowStandardError(e);
    }
}
