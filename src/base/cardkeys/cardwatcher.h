// The hidden key sequence that opens the author card: Shift with K, then
// V A D R I K, then the digits 2 9 0 9 2 0 1 3 from the main row or the
// keypad, each within five seconds of the one before.
#pragma once

#include <array>
#include <cstdint>

#include "cardkeys/keys.h"
#include "system/clock.h"

inline constexpr int kFlagCount = 15;
using WatchFlags = std::array<std::uint8_t, kFlagCount>;

// Every flag from first to last is set; the range is cut to the flags there are.
bool AllFlagsSet(const WatchFlags& flags, int first, int last);
// Clears the flags 0 to last.
void ClearFlags(WatchFlags& flags, int last);

class CardWatcher {
public:
    CardWatcher(const KeyState& keys, const Clock& clock);

    // One poll of the keyboard; true when the sequence is complete (the
    // flags are then already cleared).
    bool Tick();

    WatchFlags Flags{};
    double LastKeyTime;  // monotonic milliseconds

    static constexpr int kTriggerKey = 'K';
    static constexpr std::array<int, 14> kPositions = {'V', 'A', 'D', 'R', 'I', 'K', '2',
                                                       '9', '0', '9', '2', '0', '1', '3'};
    static constexpr double kWindowMs = 5000;

private:
    bool PositionDown(int p) const;

    const KeyState& keys_;
    const Clock& clock_;
};
