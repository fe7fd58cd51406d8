// The history file: its name, and which file in a folder is the history.
// The game's log and the record's readers all find it by this rule, so they
// always mean the same file.
#pragma once

#include "files/osfiles.h"

namespace history {

// Windows-1251.
Text FileName();

// The folder's history under its own name, as the game would make it.
platform::FilePath NamedIn(const platform::FilePath& folder);
// The file that stands under the history's name, its case aside (the first
// the folder lists, as every load and append takes it); the name itself when
// there is none. Nothing when there is no folder.
platform::FilePath FileIn(const platform::FilePath& folder);
// The same, made empty (one attempt) when nothing stands under the name;
// the name itself when it cannot be made, so that the appends find out for
// themselves, line by line.
platform::FilePath EnsureFileIn(const platform::FilePath& folder);

}  // namespace history
