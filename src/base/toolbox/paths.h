// The program's folder and the text helpers shared by the whole program,
// which work on Windows-1251 bytes.
#pragma once

#include "platform/osfiles.h"

// The running program's folder, as the system spells it; empty when the
// system cannot name it. Never the current folder in its place.
platform::FilePath ExeFolder();

// Lower-cases A-Z and А-Я only: Ё and the other letters of 0x80-0xBF stay.
Text LowerCp1251(std::string_view text);
// Strips spaces (and only spaces) from both ends.
Text TrimSpaces(std::string_view text);
