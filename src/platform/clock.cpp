/*
 * Supplies a steady millisecond count for measuring spans, the local date and time, and the
 * character that separates hours from minutes. The steady count has no fixed relation to the
 * calendar, so the two must not be mixed.
 */
#include "platform/clock.h"

#include <chrono>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <time.h>
#endif

double SystemClock::MonotonicMs() const {
    const auto ns = std::chrono::steady_clock::now().time_since_epoch();
    // Fractions survive: a millisecond and a half is 1.5, not 1.
    return std::chrono::duration<double, std::milli>(ns).count();
}

LocalDateTime SystemClock::LocalNow() const {
#ifdef _WIN32
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
#else
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm t{};
    localtime_r(&now.tv_sec, &t);
    // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
            static_cast<int>(now.tv_nsec / 1000000)};
#endif
}

Clock& ProgramClock() {
    static SystemClock clock;
    return clock;
}

char TimeSeparator() {
#ifdef _WIN32
    char sep[4] = {};
    // The returned length includes the closing zero, so 1 is an empty separator and 0 a failure;
    // both fall back to the colon.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, sep, sizeof sep) > 1) return sep[0];
#endif
    return ':';
}
