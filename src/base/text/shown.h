// Text for display: how names, paths and messages are spelled where they
// leave the program for a window or a terminal, each spelling written once.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "text/cp1251.h"

// A player's name as the terminal and the window show it. The bytes a
// terminal would obey rather than show (0x00–0x1F and 0x7F, and 0x98, which
// has no letter and would reach the terminal as a C1 control) are spelled
// "\x1B"; a backslash is doubled, so that no two names look alike.
Text ShownName(std::string_view name);

// Windows-1251 text as it leaves the program for a terminal: UTF-8, spelled
// as ShownName spells a name, so that no name in it can steer the terminal.
std::string TerminalText(std::string_view text);

// A folder or file as a window shows it, every character of its name
// (UTF-16, for the widgets). A name that is not well-formed UTF-8 reads as
// Qt reads such text: each byte that begins no character is U+FFFD, and a
// byte order mark at its start is dropped.
std::u16string ShownPathUtf16(const std::filesystem::path& path);
// The same in a message of the program's own, Windows-1251: "?" for each
// character the code page lacks.
Text ShownPath(const std::filesystem::path& path);
