// The three settings and the settings file that carries them from run to
// run; each change is logged in the history.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "keeping/filesplace.h"
#include "keeping/historylog.h"
#include "keeping/writefaults.h"
#include "settings/settings.h"
#include "text/linelist.h"

class SettingsStore {
public:
    // A failed save is told to faults, when given.
    explicit SettingsStore(HistoryLog& history, WriteFaults* faults = nullptr) : history_(history), faults_(faults) {}

    // Reads and rebuilds the settings file and takes the three values as
    // stored; a value the game cannot play takes its default. A settings
    // file that is there but cannot be read is left as it is. Another
    // copy's save is never undone: the folder's turn is taken (waited for a
    // few seconds at most), and a file saved by another copy between the
    // reading and the writing is read again instead of written over.
    void Load(const FilePath& folder);
    // The same in the chosen place. Where nothing can be kept, the settings
    // found are played as read, and no settings file is written.
    void Load(const FilesPlace& place);

    // Converts the three typed texts, clamps them, keeps them, writes the
    // settings file and logs the change. Throws EConvertError, changing
    // nothing, when a text's digits do not fit in 64 bits. Where nothing is
    // kept, the values hold for this run only. Where the file cannot be
    // saved, nothing changes either, nothing is logged (the history counts
    // the games with the settings they are played with) and the answer is
    // false. The save takes the folder's turn as a start does.
    bool Apply(const std::array<Text, 3>& typed);

    // Called with the folder's turn taken, just before the settings file is
    // written: at start between the reading and the check that no other
    // copy saved meanwhile. Lets a test be that other copy.
    std::function<void()> BeforeSaving;

    FilePath SettingsPath;
    LineList SettingsLines;
    Settings Values;

private:
    void TakeValues();
    bool Save(const LineList& lines);

    HistoryLog& history_;
    WriteFaults* faults_;
};
