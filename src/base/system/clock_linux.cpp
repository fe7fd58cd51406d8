#include <time.h>

#include "system/clock.h"

LocalDateTime SystemClock::LocalNow() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm t{};
    localtime_r(&now.tv_sec, &t);
    return {t.tm_year + 1900,
            t.tm_mon + 1,
            t.tm_mday,
            t.tm_hour,
            t.tm_min,
            t.tm_sec,
            static_cast<int>(now.tv_nsec / 1000000)};
}

// POSIX locales have no time separator of their own to offer.
char TimeSeparator() { return ':'; }
