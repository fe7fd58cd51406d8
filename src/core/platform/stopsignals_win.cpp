#include "platform/stopsignals.h"

namespace platform {

// A windowed program on Windows has no console signals: the end of a
// session reaches it as window messages, which Qt turns into the closing of
// its windows.
void QuitOnStopSignals() {}

bool StopRequested() { return false; }

}  // namespace platform
