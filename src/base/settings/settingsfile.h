// The settings file: its name, its heading and its four lines.
#pragma once

#include "text/linelist.h"

// Windows-1251.
Text SettingsFileName();

// The settings file: its heading, then a line for each setting.
inline constexpr std::string_view kSettingsHeading = "[Настройки пользователя программы]"_w;

// The standard layout rebuilt from a settings file's text, cut into lines
// as a line list would be (the text ends at its first NUL): the heading and
// the three key lines, each the key followed by ReadKey of the file's lines,
// so that a value text is kept byte for byte and a missing key takes its
// default. Holds no more than the four lines, whatever the text.
LineList RebuiltSettingsLines(std::string_view fileText);
