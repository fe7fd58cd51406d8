// The player's own data folder, where the files go when they cannot stay
// beside the program.
#pragma once

#include "files/osfiles.h"

namespace platform {

// This program's folder in the player's data folder: on Linux
// $XDG_DATA_HOME/kvadriks, or $HOME/.local/share/kvadriks where
// XDG_DATA_HOME is unset, empty or relative (the XDG base directory rules
// ignore a relative one); without HOME, the home folder the user database
// gives. On Windows %LOCALAPPDATA%\kvadriks. The environment's bytes are kept
// as they are, whatever their encoding. Empty when no absolute folder can
// be found.
FilePath UserDataFolder();

}  // namespace platform
