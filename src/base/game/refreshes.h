// A compositor's counts of its refreshes, turned into the moment a
// composition goes on the screen. Windows' DWM tells the last refresh it saw
// (its time and number) and the refresh count at which it composed the last
// frame; that frame is shown at the refresh after it.
#pragma once

#include <optional>

// vblankMs: the last refresh seen, numbered `refresh`; composedIn: the
// refresh count when the frame was composed; periodMs: the refresh period.
// Nothing when the counts do not fit together: a frame composed for a
// refresh already past or far ahead, counts of zero (a stub's), a period of
// no display.
inline std::optional<double> RefreshOfComposition(double vblankMs, unsigned long long refresh,
                                                  unsigned long long composedIn, double periodMs) {
    if (refresh == 0 || composedIn == 0 || !(periodMs > 0) || periodMs > 1000) return std::nullopt;
    const long long ahead = static_cast<long long>(composedIn) + 1 - static_cast<long long>(refresh);
    if (ahead < 0 || ahead > 4) return std::nullopt;
    return vblankMs + static_cast<double>(ahead) * periodMs;
}
