// The three settings, the settings file that carries them from run to run,
// and the history file beside it.
#pragma once

#include <array>
#include <cstdint>

#include "toolbox/linelist.h"

struct Settings {
    std::int32_t SquareCount = 6;
    std::int32_t MinShowMs = 300;
    std::int32_t GapMs = 300;
};

struct SettingRange {
    std::int64_t low, high;
};
inline constexpr SettingRange kSquareCountRange{5, 100};
inline constexpr SettingRange kMinShowRange{50, 1000};
inline constexpr SettingRange kGapRange{50, 1000};

class SettingsStore {
public:
    // Reads and rebuilds the settings file, makes sure the history file
    // exists, and takes the three values, brought into the dialog's ranges.
    void Load(std::string_view folder);

    // Converts the three typed texts, clamps them, keeps them, writes the
    // settings file and logs the change. Throws EConvertError, changing
    // nothing, when a text's digits do not fit in 64 bits.
    void Apply(const std::array<Text, 3>& typed);

    Text SettingsPath;
    LineList SettingsLines;
    Text HistoryPath;
    Settings Values;
};
