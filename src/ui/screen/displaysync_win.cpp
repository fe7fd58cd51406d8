#include "screen/displaysync.h"

#include "screen/dwmscreen.h"
#include "system/clock.h"

double WaitForDisplay() {
    // GDI draws into the window at once; what the window holds reaches the
    // screen with DWM's next composition, which this waits for.
    const double sent = ProgramClock().MonotonicMs();
    (void)FlushComposition();
    return sent;
}
