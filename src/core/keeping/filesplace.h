// Where the settings and the history live. Beside the program, as a portable
// copy has always kept them, when they can be kept there; in the player's
// own data folder for an installed copy or where the program's folder cannot
// keep them. Chosen once at start for both files.
#pragma once

#include "files/osfiles.h"

struct FilesPlace {
    // Where both files are kept; empty when nothing can be kept this run.
    platform::FilePath folder;
    // When nothing is kept: the folder whose settings file is played this
    // run, read and never written (the files beside the program, or an
    // earlier copy). Empty when there is none.
    platform::FilePath readFrom;
    // Windows-1251; what the player is told once, empty when all is well.
    Text warning;

    bool Kept() const { return !folder.empty(); }
};

// An installed copy: the program in <prefix>/games or <prefix>/bin, with the
// program's desktop entry in <prefix>/share/applications. Such a copy keeps
// its files in the player's data folder, whoever runs it.
bool InstalledCopy(const platform::FilePath& programFolder);

// Beside the program when it is a portable copy and each file there can be
// saved (a file that stands there may be written, one that does not may be
// made); otherwise in the user's folder, made if need be, with a copy of
// the files found beside the program. A copy is whole or not there: a copy
// that cannot be made now keeps nothing this run, plays the settings found
// beside the program and is tried again at the next start. A copy already
// there is never written over, and the originals are never touched.
// A folder that is empty or relative counts as unknown, never as the
// current folder. Only the player's own files count (LocateFileNoCase):
// somebody else's, beside the program or in the user's folder, are neither
// kept, nor read, nor copied, and the warning names each of them.
FilesPlace ChooseFilesPlace(const platform::FilePath& programFolder, const platform::FilePath& userFolder,
                            bool installed);
// The same for the running program.
FilesPlace ChooseFilesPlace();

// The history the game would use, asked without making or copying
// anything: the one beside a portable copy that keeps its files there, else
// the one in the user's folder, else the one beside the program (which the
// game would copy at its next start), unless somebody else's stands under
// its name. Empty when no folder is known.
platform::FilePath HistoryToRead(const platform::FilePath& programFolder, const platform::FilePath& userFolder,
                                 bool installed);
platform::FilePath HistoryToRead();
// The history of a place chosen at start: the kept one, or where nothing is
// kept the one beside the settings played.
platform::FilePath HistoryToRead(const FilesPlace& place);
