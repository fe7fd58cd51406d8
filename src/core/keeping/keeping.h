// What the program keeps: where its files live, the history's queue, the
// settings store, the fault reporter, and the tally of the games this run
// judged. Made once at start, before the game window, and handed to the
// windows that use it; it outlives them, so that the lines still waiting
// are written after the last window has gone.
#pragma once

#include "keeping/filesplace.h"
#include "keeping/historylog.h"
#include "keeping/settingsstore.h"
#include "keeping/writefaults.h"
#include "record/runtally.h"

class Keeping {
public:
    // The history is made empty in the place if it is missing; the settings
    // wait for LoadSettings.
    explicit Keeping(FilesPlace place);
    // Both files in this folder, as beside a portable copy.
    explicit Keeping(const platform::FilePath& folder) : Keeping(FilesPlace{folder, {}, {}}) {}
    Keeping(const Keeping&) = delete;
    Keeping& operator=(const Keeping&) = delete;

    // Reads and rebuilds the settings file of the place.
    void LoadSettings() { settings_.Load(place_); }

    const FilesPlace& Place() const { return place_; }
    WriteFaults& Faults() { return faults_; }
    HistoryLog& History() { return history_; }
    SettingsStore& Settings() { return settings_; }
    RunTally& Tally() { return tally_; }
    // The history the record reads: the kept one, or beside the settings
    // played where nothing is kept.
    platform::FilePath HistoryToRead() const { return ::HistoryToRead(place_); }

private:
    FilesPlace place_;
    WriteFaults faults_;  // what could not be written, told once for each kind
    HistoryLog history_;  // before the settings, which log to it
    SettingsStore settings_;
    RunTally tally_;
};
