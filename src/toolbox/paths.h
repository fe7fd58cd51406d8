// Path and text helpers shared by the whole program. All of them work on
// Windows-1251 bytes; "\" and "/" both separate the parts of a path.
#pragma once

#include "platform/osfiles.h"

struct PathParts {
    Text folder, name, extension;
};

PathParts SplitPath(std::string_view path);
// The folder of a path, without a trailing separator.
Text FolderOf(std::string_view path);
// The file name with its extension; trailing dots go when there is no extension.
Text FileNameOf(std::string_view path);
// The running program's folder, as the system spells it.
platform::FilePath ExeFolder();

// Lower-cases A-Z and А-Я only: Ё and the other letters of 0x80-0xBF stay.
Text LowerCp1251(std::string_view text);
// Strips spaces (and only spaces) from both ends.
Text TrimSpaces(std::string_view text);
