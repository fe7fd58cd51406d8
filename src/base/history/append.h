// The history's append protocol: one line at the end of the file, the
// file's other bytes kept, appends of several copies of the game taking
// turns by the folder's lock.
#pragma once

#include <string_view>

#include "files/textfiles.h"

namespace history {

// How an append ended. Busy: another process kept its turn too long, and
// nothing was done. Failed: the line could not be written (the file cannot
// be read or written, or no file can stand under the name); the file is as
// it was, and the line may be tried again.
enum class Appended { Yes, Busy, Failed };

// How long an append waits for its turn at most: many times what one append
// of the largest history takes, short enough that a copy stopped in its
// turn, or somebody else holding the folder, never holds up the game or its
// end for long.
inline constexpr int kLongestTurnMs = 3000;

// Adds one line at the end of a text file; every break of the file becomes
// CR LF. Never loses what the file held. Appends of several processes to
// one folder take turns, and this one waits up to kLongestTurnMs for its
// turn. False when the line could not be written.
bool AppendLine(const FilePath& path, std::string_view line);

// The same, unless another process keeps its turn for longer than waitMs
// (no limit when negative): then nothing is done and the answer is Busy, so
// the caller may try again.
Appended AppendLineUnlessBusy(const FilePath& path, std::string_view line, int waitMs);

// The line at the end of the file without a turn, the older bytes kept as
// they are: the last resort of a program that goes while the folder is held
// and would otherwise take the line with it.
bool AppendLineOutOfTurn(const FilePath& path, std::string_view line);

}  // namespace history
