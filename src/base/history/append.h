// The history's append protocol: one line at the end of the file, the
// file's other bytes kept, appends of several copies of the game taking
// turns by the folder's lock.
#pragma once

#include <string_view>

#include "toolbox/textfiles.h"

namespace history {

// How an append ended. Busy: another process kept its turn too long, and
// nothing was done. Failed: the line could not be written (the file cannot
// be read or written, or no file can stand under the name); the file is as
// it was, and the line may be tried again.
enum class Appended { Yes, Busy, Failed };

// Adds one line at the end of a text file; every break of the file becomes
// CR LF. Never loses what the file held. Appends of several processes to
// one folder take turns, and this one waits for its turn as long as it takes.
// False when the line could not be written.
bool AppendLine(const FilePath& path, std::string_view line);

// The same, unless another process keeps its turn for longer than waitMs:
// then nothing is done and the answer is Busy, so the caller may try again.
Appended AppendLineUnlessBusy(const FilePath& path, std::string_view line, int waitMs);

}  // namespace history
