// Where the settings and the history live. Beside the program, as a portable
// copy has always kept them, when they can be kept there; otherwise in the
// player's own data folder, chosen once at start for both files.
#pragma once

#include "platform/osfiles.h"

struct FilesPlace {
    platform::FilePath folder;
    // False when neither place can keep the files: the game is played all
    // the same, and Warning tells the player once why nothing is kept.
    bool kept = true;
    Text warning;  // Windows-1251, empty when kept
};

// Beside the program when a file can be made there, or when both files are
// there and can be written; otherwise the user's folder, made if need be,
// with a copy of the files found beside the program (only once: a copy
// already there is never written over, and the originals are never touched).
FilesPlace ChooseFilesPlace(const platform::FilePath& programFolder, const platform::FilePath& userFolder);

// The per-user data folder of this program (on Linux ~/.local/share/kvadriks).
platform::FilePath UserDataFolder();

Text SettingsFileName();
Text HistoryFileName();
