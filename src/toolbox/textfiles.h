// Whole-file reading and writing of text files, with retries so that a file
// another process holds for a moment is waited for.
#pragma once

#include <cstdint>
#include <optional>

#include "toolbox/linelist.h"

// The attribute sets that count as an existing file.
bool CountsAsFile(std::uint32_t attributes);

// The path of the file under the name it really has, creating it empty (one
// attempt) when neither it nor anything else stands under that name.
std::optional<Text> EnsureFile(std::string_view path);

// Makes the path's folder the current folder (and leaves it so), then looks
// for the file name there, ignoring the case of A-Z and А-Я.
bool FileExistsNoCase(std::string_view path);

// True when something stands under the path's name that does not count as a
// file (a folder, a pipe, a dangling link): such an entry is never written over.
bool OccupiedByNonFile(std::string_view path);

// Replaces the lines by the file's; false (lines untouched) when it cannot be
// opened, false with no lines when the file does not exist. Of every block
// of 61,440 bytes only the bytes before its first NUL are kept.
bool LoadLines(LineList& lines, std::string_view path);

// Writes the list text, cut before its first NUL, as the file's new content.
// The old content stays whole until the new one is complete; false when the
// new content could not be put in place in 300 attempts, or when what stands
// under the path is no file.
bool SaveLines(const LineList& lines, std::string_view path);

// Adds one line at the end of a text file; every break of the file becomes
// CR LF. Never loses what the file held, and serialised across processes.
void AppendLine(std::string_view path, std::string_view line);
