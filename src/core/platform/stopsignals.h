// The system's requests to stop (a desktop logout, a closed terminal,
// Ctrl+C) end the program in order: its event loops are left and
// everything is destroyed as on a normal close, so nothing that waits to be
// written is lost.
#pragma once

namespace platform {

// Needs the application object; call once, after it exists. The program
// then ends with the status 128 + the signal's number.
void QuitOnStopSignals();
// True once such a request has come: what a closing dialog answers then is
// nobody's answer.
bool StopRequested();

}  // namespace platform
