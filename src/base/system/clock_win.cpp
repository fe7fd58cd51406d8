/*
 * Reads the local time and the regional time separator from Windows.
 */
#include "system/win32_p.h"

#include "system/clock.h"

LocalDateTime SystemClock::LocalNow() const {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

// The user's regional time separator.
char TimeSeparator() {
    char sep[4] = {};
    // The count includes the closing NUL: 1 means an empty separator, 0 a failed call.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, sep, sizeof sep) > 1) return sep[0];
    return ':';
}
