/*
 * Tests a key-sequence detector without a keyboard or real time: a test sets which keys are down,
 * moves a manual clock and polls with Tick. Tap bundles a press, a release, a poll after each and
 * a 100 ms step, and progress is read back from the watcher's flags. The flag helpers are also
 * tested on their own at the edges of their ranges.
 */
#include <gtest/gtest.h>

#include <set>

#include "cardkeys/cardwatcher.h"
#include "support/fakes.h"

namespace {

class FakeKeys : public KeyState {
public:
    bool IsDown(int vk) const override { return down.count(vk) > 0; }
    std::set<int> down;
};

class Watcher : public testing::Test {
protected:
    // One key pressed for one poll, then let go; true when the card would open.
    bool Tap(int vk, std::initializer_list<int> held = {}) {
        keys.down = held;
        keys.down.insert(vk);
        const bool open = watcher.Tick();
        keys.down.clear();
        watcher.Tick();
        // This step counts towards the silence, so tests that measure the five seconds include it.
        clock.Advance(100);
        return open;
    }
    void Trigger() { Tap('K', {VK_SHIFT}); }
    // Counts the flags set from the front up to the first gap. The trigger holds flag 0, so
    // Shift+K and then V give 2.
    int Progress() const {
        int n = 0;
        while (n < kFlagCount && watcher.Flags[static_cast<std::size_t>(n)]) ++n;
        return n;
    }

    // Keys and clock are declared before the watcher, so they exist when it is constructed and
    // outlive it.
    FakeKeys keys;
    ManualClock clock;
    CardWatcher watcher{keys, clock};
};

const int kSequence[] = {'V', 'A', 'D', 'R', 'I', 'K', '2', '9', '0', '9', '2', '0', '1', '3'};

TEST_F(Watcher, TheWholeSequenceOpensTheCardWithTheFlagsCleared) {
    Trigger();
    for (std::size_t i = 0; i + 1 < std::size(kSequence); ++i) EXPECT_FALSE(Tap(kSequence[i])) << i;
    EXPECT_EQ(Progress(), 14);
    EXPECT_TRUE(Tap('3'));
    EXPECT_EQ(Progress(), 0);
    // After the card, the remaining keys alone do nothing.
    EXPECT_FALSE(Tap('3'));
    EXPECT_EQ(Progress(), 0);
}

TEST_F(Watcher, KeypadAndMainRowDigitsBothCount) {
    Trigger();
    for (int i = 0; i < 6; ++i) Tap(kSequence[i]);
    // Odd indices use the keypad: index 7, a '9', is sent as VK_NUMPAD0 + 9, while index 6 stays
    // on the main row.
    for (int i = 6; i < 13; ++i) Tap(i % 2 ? VK_NUMPAD0 + (kSequence[i] - '0') : kSequence[i]);
    EXPECT_TRUE(Tap(VK_NUMPAD0 + 3));
}

TEST_F(Watcher, AKeyOutOfTurnIsIgnoredAndResetsNothing) {
    Trigger();
    Tap('V');
    Tap('D');  // position 3 before 2
    EXPECT_EQ(Progress(), 2);
    // Progress stops at the first gap and would hide an early D, so its flag is checked directly.
    EXPECT_EQ(watcher.Flags[3], 0);
    Tap('A');
    EXPECT_EQ(Progress(), 3);
    Tap('V');  // position 1 without Shift+K first does not count as a start either
    EXPECT_EQ(Progress(), 3);
}

TEST_F(Watcher, LettersWithoutTheTriggerDoNothing) {
    Tap('K');  // K without Shift
    Tap('V');
    EXPECT_EQ(Progress(), 0);
}

TEST_F(Watcher, FiveSecondsOfSilenceClearEverything) {
    Trigger();
    Tap('V');
    clock.Advance(4899);  // 4999 ms after V
    watcher.Tick();
    EXPECT_EQ(Progress(), 2);
    clock.Advance(1);
    watcher.Tick();
    EXPECT_EQ(Progress(), 0);
}

TEST_F(Watcher, AnAcceptedKeyAgainOrTheTriggerRestartTheWindowAndKeepProgress) {
    Trigger();
    Tap('V');
    Tap('A');
    clock.Advance(4000);
    Tap('V');  // already accepted: restarts the window only
    // Now 4100 ms after the second V but 8200 ms after A, so the progress survives only through
    // the restart.
    clock.Advance(4000);
    watcher.Tick();
    EXPECT_EQ(Progress(), 3);
    Trigger();  // mid-sequence
    EXPECT_EQ(Progress(), 3);
    // With Tap's 100 ms this is 4900 ms after the trigger; the next 200 ms pass the limit.
    clock.Advance(4800);
    watcher.Tick();
    EXPECT_EQ(Progress(), 3);
    clock.Advance(200);
    watcher.Tick();
    EXPECT_EQ(Progress(), 0);
}

TEST(WatchFlags, AllFlagsSetAndClearFlagsOnTheirBounds) {
    WatchFlags flags{};
    EXPECT_TRUE(AllFlagsSet(flags, 3, 2));    // empty range
    EXPECT_TRUE(AllFlagsSet(flags, 20, 30));  // cut to the last flag, then empty
    EXPECT_FALSE(AllFlagsSet(flags, -5, 0));
    flags.fill(1);
    EXPECT_TRUE(AllFlagsSet(flags, -5, 99));
    // Clearing runs from flag 0 up to and including the given index, so -1 clears nothing, 2
    // clears three flags and 99 clears them all.
    ClearFlags(flags, -1);
    EXPECT_TRUE(AllFlagsSet(flags, 0, 14));
    ClearFlags(flags, 2);
    EXPECT_FALSE(AllFlagsSet(flags, 0, 0));
    EXPECT_FALSE(AllFlagsSet(flags, 2, 2));
    EXPECT_TRUE(AllFlagsSet(flags, 3, 14));
    ClearFlags(flags, 99);
    EXPECT_FALSE(AllFlagsSet(flags, 14, 14));
}

}  // namespace
