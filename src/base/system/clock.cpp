/*
 * Turns the steady clock into fractional milliseconds and hands out one shared clock object.
 */
#include "system/clock.h"

#include <chrono>

double SystemClock::MonotonicMs() const {
    const auto ns = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(ns).count();
}

Clock& ProgramClock() {
    static SystemClock clock;
    return clock;
}
