// The system's requests to stop (a desktop logout, a closed terminal,
// Ctrl+C) end the program in order: its event loops are left and
// everything is destroyed as on a normal close, so nothing that waits to be
// written is lost.
#pragma once

#include <functional>

namespace platform {

// Needs the application object; call once, after it exists. The program
// then ends with the status 128 + the signal's number (Windows: 128 + 15,
// as for SIGTERM, at the end of a session; 128 + 2 for Ctrl+C).
// `lastWrites` writes what waits to be written, for a stop that leaves no
// time to unwind: Windows may end the program as soon as it has answered
// the end of the session, or a console's close, so it is called then,
// before the answer. Elsewhere the ordered end writes everything.
void QuitOnStopSignals(std::function<void()> lastWrites = {});
// True once such a request has come: what a closing dialog answers then is
// nobody's answer.
bool StopRequested();

}  // namespace platform
