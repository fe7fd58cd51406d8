/*
 * Checks the arithmetic that turns a composition's refresh number into the time its frame is seen,
 * one table row per test. Where the counts or the period make no sense, the expected answer is no
 * time.
 */
#include <gtest/gtest.h>

#include "game/refreshes.h"

namespace {

struct Counts {
    const char* what;
    unsigned long long refresh, composedIn;
    double periodMs;
    std::optional<double> shownAt;  // vblank at 1000 ms
};

class Refreshes : public testing::TestWithParam<Counts> {};

TEST_P(Refreshes, AFrameIsShownAtTheRefreshAfterItsComposition) {
    const Counts& c = GetParam();
    // The expected time is 1000 + (composedIn + 1 - refresh) * periodMs: for refresh 500 and
    // composedIn 501, 1000 + 2 * 16 = 1032. Multiples of 16 are exact in a double, so plain
    // equality holds.
    EXPECT_EQ(RefreshOfComposition(1000, c.refresh, c.composedIn, c.periodMs), c.shownAt) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Counts, Refreshes,
                         testing::Values(Counts{"composed in the last refresh", 500, 500, 16.0, 1016.0},
                                         Counts{"composed in the one before: shown at the last", 500, 499, 16.0,
                                                1000.0},
                                         Counts{"composed for two ahead", 500, 501, 16.0, 1032.0},
                                         Counts{"a frame of a refresh long past", 500, 480, 16.0, std::nullopt},
                                         Counts{"far ahead of any refresh", 500, 520, 16.0, std::nullopt},
                                         Counts{"a stub's zeros", 0, 0, 16.0, std::nullopt},
                                         Counts{"no period", 500, 500, 0.0, std::nullopt},
                                         Counts{"a period of no display", 500, 500, 5000.0, std::nullopt}));

}  // namespace
