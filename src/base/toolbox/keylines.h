// Key lines ("Count=12") in a line list, the tolerant number conversion
// used for typed and stored values, and the settings file's layout.
#pragma once

#include <cstdint>

#include "settings/settings.h"
#include "toolbox/linelist.h"

// Index of the last line that contains the key anywhere, else defaultIndex.
long long FindKeyLine(const LineList& lines, std::string_view key, long long defaultIndex);
// What follows the key's first occurrence in that line, or defaultText.
Text ReadKey(const LineList& lines, std::string_view key, std::string_view defaultText);
// The key followed by ReadKey.
Text KeyLine(const LineList& lines, std::string_view key, std::string_view defaultText);
// Replaces the line FindKeyLine finds, or adds the key line at the end.
void WriteKey(LineList& lines, std::string_view key, std::string_view value);

// Keeps the allowed characters, a leading minus and one inner comma only;
// "0" when nothing (or a lone minus) is left.
Text KeepOnlyChars(std::string_view text, std::string_view allowed);
// The digits of the text, with a leading minus, read as one number. Throws
// EConvertError when they do not fit in 64 bits.
std::int64_t ParseIntLoose(std::string_view text);

// The settings file: its heading, then a line for each setting.
inline constexpr std::string_view kSettingsHeading = "[Настройки пользователя программы]"_w;

// The standard layout rebuilt from a settings file's text, cut into lines
// as a line list would be (the text ends at its first NUL): the heading and
// the three key lines, each the key followed by ReadKey of the file's lines,
// so that a value text is kept byte for byte and a missing key takes its
// default. Holds no more than the four lines, whatever the text.
LineList RebuiltSettingsLines(std::string_view fileText);
