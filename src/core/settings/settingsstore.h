// The three settings, the settings file that carries them from run to run,
// and the history file beside it.
#pragma once

#include <array>
#include <cstdint>

#include "toolbox/filesplace.h"
#include "toolbox/historylog.h"
#include "settings/settings.h"
#include "toolbox/linelist.h"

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
