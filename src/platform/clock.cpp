#include "platform/clock.h"

#include <QDateTime>
#include <chrono>

#ifdef _WIN32
#include <windows.h>
#endif

double SystemClock::MonotonicMs() const {
    const auto ns = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(ns).count();
}

LocalDateTime SystemClock::LocalNow() const {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

Clock& ProgramClock() {
    static SystemClock clock;
    return clock;
}

char TimeSeparator() {
#ifdef _WIN32
    char sep[4] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, sep, sizeof sep) > 1) return sep[0];
#endif
    return ':';
}
