#include "history/append.h"

#include "text/linelist.h"

using platform::FileStatus;

namespace history {

namespace {

// The line at the end of the file, in place: for a file too large to hold,
// or one that cannot be copied whole. A break goes first when its last line
// has none; a failure cuts the file back to its old length.
bool AppendAtTheEnd(const FilePath& file, Text added) {
    const std::optional<char> last = platform::LastByte(file);
    if (last && *last != '\n' && *last != '\r') added.insert(0, kCrLf);
    return platform::RetryFileCall([&] { return platform::AppendToFile(file, added); }) == FileStatus::Done;
}

// The line with its break; a NUL ends it.
Text Added(std::string_view line) {
    Text added = Text(line) + Text(kCrLf);
    if (const std::size_t nul = added.find('\0'); nul != Text::npos) added.resize(nul);
    return added;
}

}  // namespace

Appended AppendLineUnlessBusy(const FilePath& path, std::string_view line, int waitMs) {
    const std::optional<FilePath> found = EnsureFile(path);
    if (!found) return Appended::Failed;  // nothing that can hold lines stands there
    const FilePath file = platform::ResolveLinks(*found);

    platform::FolderLock lock(platform::FolderOf(file));
    if (lock.Acquire(waitMs) == platform::FolderLock::State::Busy) return Appended::Busy;

    Text added = Added(line);
    const auto written = [](bool done) { return done ? Appended::Yes : Appended::Failed; };
    if (platform::FileSize(file).value_or(0) > platform::kMaxWholeFile)
        return written(AppendAtTheEnd(file, std::move(added)));

    std::optional<Text> bytes = ReadWholeFile(file);
    if (!bytes) return Appended::Failed;  // could not read it: a rewrite would lose it

    Text content;
    if (IsNormalListText(*bytes)) {
        content = std::move(*bytes);  // the usual case: a file this program wrote
    } else if (bytes->find('\0') == Text::npos) {
        content = NormalizedListText(*bytes);
    } else {
        // Reading would drop bytes here: keep every one of them and add after them.
        content = std::move(*bytes);
        if (!content.empty() && content.back() != '\n' && content.back() != '\r') content += kCrLf;
    }
    content += added;
    // A new copy needs room for the whole history. Where the disk has less,
    // where the folder takes no new file, or anything else stops the copy,
    // the line still goes at the end in place, its room reserved first: a
    // line that fits is never dropped, and no moment of the write leaves
    // the older lines torn. Their breaks are then kept as they are, until a
    // copy can be made again.
    if (ReplaceWholeFile(file, content)) return Appended::Yes;
    return written(AppendAtTheEnd(file, std::move(added)));
}

bool AppendLine(const FilePath& path, std::string_view line) {
    return AppendLineUnlessBusy(path, line, kLongestTurnMs) == Appended::Yes;
}

bool AppendLineOutOfTurn(const FilePath& path, std::string_view line) {
    const std::optional<FilePath> found = EnsureFile(path);
    return found && AppendAtTheEnd(platform::ResolveLinks(*found), Added(line));
}

}  // namespace history
