// Windows: files and connections are handles, never the small numbers of
// the C library's streams, so a missing standard stream cannot be confused
// with anything the program opens; a windowed program without one gets
// Qt's warnings on the debugger's channel instead. Nothing to do.
#include "system/standardstreams.h"

namespace platform {

void OpenClosedStandardStreams() {}

}  // namespace platform
