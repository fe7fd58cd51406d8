// Standard input, output and error, as every later open expects to find
// them. A program started with one of them closed (`2>&-`, as some
// launchers do) would hand that number to the next file or connection it
// opens, and whatever is then written to standard error (a warning of Qt's,
// a failed write told, the lines left when the history cannot be written)
// would land in that file, or in the display connection, which then breaks
// for good.
#pragma once

namespace platform {

// Opens every standard stream that is closed on the null device, so that
// its number is taken before anything else can take it. The first thing the
// program does.
void OpenClosedStandardStreams();

}  // namespace platform
