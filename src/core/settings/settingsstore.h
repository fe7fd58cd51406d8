// The three settings and the settings file that carries them from run to
// run; each change is logged in the history.
#pragma once

#include <array>
#include <cstdint>

#include "toolbox/filesplace.h"
#include "toolbox/historylog.h"
#include "settings/settings.h"
#include "toolbox/linelist.h"

class SettingsStore {
public:
    explicit SettingsStore(HistoryLog& history) : history_(history) {}

    // Reads and rebuilds the settings file and takes the three values as
    // stored; a value the game cannot play takes its default. A settings
    // file that is there but cannot be read is left as it is.
    void Load(const FilePath& folder);
    // The same in the chosen place. Where nothing can be kept, the settings
    // found are played as read, and no settings file is written.
    void Load(const FilesPlace& place);

    // Converts the three typed texts, clamps them, keeps them, writes the
    // settings file and logs the change. Throws EConvertError, changing
    // nothing, when a text's digits do not fit in 64 bits. Where nothing is
    // kept, the values hold for this run only.
    void Apply(const std::array<Text, 3>& typed);

    FilePath SettingsPath;
    LineList SettingsLines;
    Settings Values;

private:
    void TakeValues();

    HistoryLog& history_;
};
