// Whole-file reading and writing of text files, with retries so that a file
// another process holds for a moment is waited for. Paths are the system's
// own; the name at their end is looked up ignoring the case of its letters.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "files/osfiles.h"
#include "text/linelist.h"

using platform::FilePath;

// The attribute sets that count as an existing file.
bool CountsAsFile(std::uint32_t attributes);

// The file's path under the name it really has: the first entry of its
// folder, in the order the folder lists them, whose name equals the asked
// one but for the case of A-Z and А-Я, and that is the player's
// (platform::OwnershipOf): somebody else's look-alike, listed first or not,
// is passed over. Loading and saving both go by it. Makes the path's folder
// the current folder (and leaves it so).
std::optional<FilePath> LocateFileNoCase(const FilePath& path);
bool FileExistsNoCase(const FilePath& path);

// What LocateFileNoCase passed over: the files of the name, but for case,
// that are somebody else's, and anything of somebody else's under the very
// name, in the folder's order. Nothing when the folder cannot be listed.
struct ForeignEntry {
    FilePath path;
    platform::Ownership whose;
};
std::vector<ForeignEntry> ForeignEntriesNoCase(const FilePath& path);

// LocateFileNoCase, creating the file empty (one attempt) when neither it
// nor anything else stands under that name.
std::optional<FilePath> EnsureFile(const FilePath& path);

// True when no file of the player's stands under the path's name and
// something else holds it: an entry of his that does not count as a file (a
// folder, a pipe, a dangling link), in any case of the name, or anything of
// somebody else's under the very name. Such an entry is never written over.
bool OccupiedByNonFile(const FilePath& path);

// Replaces the lines by the file's; false (lines untouched) when it cannot be
// read, false with no lines when the file does not exist. The file's text
// ends at its first NUL: what follows is not read as lines, so the bytes on
// either side of a NUL are never joined into one line the file did not hold.
bool LoadLines(LineList& lines, const FilePath& path);

// Writes the list text, cut before its first NUL, as the file's new content.
// The old content stays whole until the new one is complete; false when the
// new content could not be put in place, or when what stands under the path
// is no file of the player's.
bool SaveLines(const LineList& lines, const FilePath& path);

// Copies a file of any size under a name where nothing stands yet; the copy
// is whole or not there. False when it could not be made.
bool CopyToNewFile(const FilePath& from, const FilePath& to);

// Every byte of the file, up to the largest file read whole; nothing when it
// cannot be read (tried again while it is busy).
std::optional<Text> ReadWholeFile(const FilePath& path);

// The bytes as the file's new content through a new file beside it, the
// old content whole until the new one is complete (tried again while it is
// busy). False when they could not be put in place, and where the folder
// takes no new file: the file is then never rewritten in place, which a kill
// could leave torn.
bool ReplaceWholeFile(const FilePath& path, std::string_view bytes);
