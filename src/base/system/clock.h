// Time as the program sees it: the local calendar time for time stamps and
// a monotonic clock for everything that is measured.
#pragma once

#include <cstdint>

struct LocalDateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed moment; never jumps.
    virtual double MonotonicMs() const = 0;
    virtual LocalDateTime LocalNow() const = 0;
};

class SystemClock final : public Clock {
public:
    double MonotonicMs() const override;
    LocalDateTime LocalNow() const override;
};

Clock& ProgramClock();

// The regional time separator; ":" where the system keeps no such setting.
char TimeSeparator();
