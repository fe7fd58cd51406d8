// Key lines ("Count=12") in a line list: found, read and written.
#pragma once

#include "text/linelist.h"

// Index of the last line that contains the key anywhere, else defaultIndex.
long long FindKeyLine(const LineList& lines, std::string_view key, long long defaultIndex);
// What follows the key's first occurrence in that line, or defaultText.
Text ReadKey(const LineList& lines, std::string_view key, std::string_view defaultText);
// The key followed by ReadKey.
Text KeyLine(const LineList& lines, std::string_view key, std::string_view defaultText);
// Replaces the line FindKeyLine finds, or adds the key line at the end.
void WriteKey(LineList& lines, std::string_view key, std::string_view value);
