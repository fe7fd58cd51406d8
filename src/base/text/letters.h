// The letter and space helpers shared by the whole program, on
// Windows-1251 bytes.
#pragma once

#include "text/cp1251.h"

// Lower-cases A-Z and А-Я only: Ё and the other letters of 0x80-0xBF stay.
Text LowerCp1251(std::string_view text);
// Strips spaces (and only spaces) from both ends.
Text TrimSpaces(std::string_view text);
