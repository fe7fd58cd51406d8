/*
 * Turns keyboard polls into a chain of flags, each set only when all before it are set. Only keys
 * down at the moment of a Tick count, so it has to be called often. A pause of kWindowMs clears
 * the chain.
 */
#include "cardkeys/cardwatcher.h"

#include <algorithm>

bool AllFlagsSet(const WatchFlags& flags, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, kFlagCount - 1);
    for (int i = first; i <= last; ++i)
        if (!flags[static_cast<std::size_t>(i)]) return false;
    return true;
}

void ClearFlags(WatchFlags& flags, int last) {
    for (int i = 0; i <= std::min(last, kFlagCount - 1); ++i) flags[static_cast<std::size_t>(i)] = 0;
}

CardWatcher::CardWatcher(const KeyState& keys, const Clock& clock)
    : LastKeyTime(clock.MonotonicMs()), keys_(keys), clock_(clock) {}

bool CardWatcher::PositionDown(int p) const {
    // Flag 0 is the trigger, so p = 1 reads 'V'.
    const int key = kPositions[static_cast<std::size_t>(p - 1)];
    if (key >= '0' && key <= '9') return keys_.IsDown(key) || keys_.IsDown(VK_NUMPAD0 + (key - '0'));
    return keys_.IsDown(key);
}

bool CardWatcher::Tick() {
    if (keys_.IsDown(VK_SHIFT) && keys_.IsDown(kTriggerKey)) {
        Flags[0] = 1;
        LastKeyTime = clock_.MonotonicMs();
    }
    if (clock_.MonotonicMs() >= LastKeyTime + kWindowMs) {
        ClearFlags(Flags, kFlagCount - 1);
        return false;
    }
    // Going upwards, one poll can set several flags when their keys are down together; a held key
    // whose flag is already set still restarts the window.
    for (int p = 1; p < kFlagCount; ++p) {
        if (PositionDown(p) && AllFlagsSet(Flags, 0, p - 1)) {
            Flags[static_cast<std::size_t>(p)] = 1;
            LastKeyTime = clock_.MonotonicMs();
        }
    }
    if (!AllFlagsSet(Flags, 0, kFlagCount - 1)) return false;
    ClearFlags(Flags, kFlagCount - 1);
    return true;
}
