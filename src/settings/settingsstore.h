// The three settings, the settings file that carries them from run to run,
// and the history file beside it.
#pragma once

#include <array>
#include <cstdint>

#include "toolbox/filesplace.h"
#include "toolbox/historylog.h"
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

// What the game can play, whatever the dialog allows: a square at least a
// pixel wide on the 450-pixel field, and times that keep the timer and the
// pause's random walk far inside 32 bits (about eleven days).
inline constexpr SettingRange kPlayableSquareCount{1, 450 * 450};
inline constexpr SettingRange kPlayableMs{1, 1'000'000'000};

class SettingsStore {
public:
    // Reads and rebuilds the settings file, makes sure the history file
    // exists, and takes the three values as stored; a value the game cannot
    // play takes its default. A settings file that is there but cannot be
    // read is left as it is.
    void Load(const FilePath& folder);
    // The same in the chosen place. Where nothing can be kept, the settings
    // found are played as read, and nothing is written: no settings file, no
    // history line.
    void Load(const FilesPlace& place);

    // Converts the three typed texts, clamps them, keeps them, writes the
    // settings file and logs the change. Throws EConvertError, changing
    // nothing, when a text's digits do not fit in 64 bits. Where nothing is
    // kept, the values hold for this run only.
    void Apply(const std::array<Text, 3>& typed);

    FilePath SettingsPath;
    LineList SettingsLines;
    HistoryLog History;
    Settings Values;

private:
    void TakeValues();
};
