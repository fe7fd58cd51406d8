/*
 * Builds the history's path in a folder, preferring a file already found there and falling back to
 * the plain name.
 */
#include "history/historyfile.h"

#include "files/textfiles.h"

namespace history {

Text FileName() { return Text("История.txt"_w); }

platform::FilePath NamedIn(const platform::FilePath& folder) { return folder / platform::OsName(FileName()); }

platform::FilePath FileIn(const platform::FilePath& folder) {
    if (folder.empty()) return {};
    const platform::FilePath path = NamedIn(folder);
    return LocateFileNoCase(path).value_or(path);
}

platform::FilePath EnsureFileIn(const platform::FilePath& folder) {
    // Checked before the join, so no folder gives an empty path, not a bare name.
    if (folder.empty()) return {};
    const platform::FilePath path = NamedIn(folder);
    return EnsureFile(path).value_or(path);
}

}  // namespace history
