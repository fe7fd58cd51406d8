// A window of Qt 6.4's Wayland platform that goes (hidden, closed or
// destroyed) while the compositor's answer to its last frame is being
// handled. Qt's plugin asks for a frame callback with every picture it
// commits; its frame thread destroys that callback when the answer comes,
// and the GUI thread destroys it again when the window goes (the plugin's
// QWaylandWindow::reset takes no lock, nor does the frame listener). The
// second destroy frees the proxy under libwayland while it still dispatches
// the answer: the abort "wl_proxy_unref: Assertion `proxy->refcount > 0'
// failed". So a window waits, as it goes, until Qt has handled the answer
// to its last frame; then it has no callback left for the GUI thread to
// destroy. Nothing here touches the program's own Wayland client
// (display/waylandclient.h).
#pragma once

class QWindow;

// The longest a going window waits for its last frame's answer. A
// compositor answers within a refresh a window it draws; one it does not
// draw (minimised, say) may never answer, and the window goes after this
// wait with its callback unanswered, which is safe as long as no answer
// comes in the same moment.
inline constexpr int kFrameAnswerWaitMs = 500;

// Waits up to timeoutMs, on the GUI thread, until Qt awaits no answer to
// the window's last frame (at once when it awaits none). True when none is
// awaited any more, or the window is not on Qt's Wayland platform; false
// when the time ran out.
bool SettleLastFrame(QWindow* window, int timeoutMs);
