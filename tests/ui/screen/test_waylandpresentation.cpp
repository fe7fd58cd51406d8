// A compositor names the clock of its presentation times: mutter
// CLOCK_MONOTONIC, the program's own; weston's X11 back end
// CLOCK_MONOTONIC_RAW, which on a machine whose clock is being slewed runs
// hundreds of milliseconds apart from it. A time on any named clock must come
// out on the program's: between two readings of the program's clock taken
// around it.
#include <gtest/gtest.h>
#include <time.h>

#include "screen/waylandpresentation.h"

namespace {

double MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

TEST(PresentationClock, AnyNamedClockComesOutOnTheProgramsClock) {
    const struct {
        const char* name;
        clockid_t clock;
    } clocks[] = {
        {"CLOCK_MONOTONIC", CLOCK_MONOTONIC},
        {"CLOCK_MONOTONIC_RAW", CLOCK_MONOTONIC_RAW},
        {"CLOCK_BOOTTIME", CLOCK_BOOTTIME},
        {"CLOCK_REALTIME", CLOCK_REALTIME},  // decades away: a skipped conversion cannot pass
    };
    for (const auto& c : clocks) {
        const double before = MonotonicMs();
        timespec theirs{};
        ASSERT_EQ(clock_gettime(c.clock, &theirs), 0) << c.name;
        const double after = MonotonicMs();
        const double ours = WaylandPresentation::ToProgramMs(c.clock, static_cast<std::uint64_t>(theirs.tv_sec),
                                                             static_cast<std::uint32_t>(theirs.tv_nsec));
        // The conversion reads both clocks again a moment later: a machine
        // that is busy may put milliseconds between those readings.
        EXPECT_GE(ours, before - 50) << c.name;
        EXPECT_LE(ours, after + 50) << c.name;
    }
}

}  // namespace
