/*
 * Picks the one folder that holds both the settings and the history. The program's folder is tried
 * first, then the user's, which is created if need be and given copies of the files found beside
 * the program. When neither will do, the result is marked as not kept and carries a warning, so a
 * caller has to look at that mark before writing.
 */
#include "toolbox/filesplace.h"

#include <QFile>
#include <QStandardPaths>
#include <system_error>

#include "platform/format.h"
#include "toolbox/textfiles.h"

namespace fs = std::filesystem;
using platform::FilePath;

namespace {

bool WritableHere(const FilePath& folder, std::string_view name) {
    // A file that is missing counts as not writable.
    const std::optional<FilePath> found = LocateFileNoCase(folder / platform::OsName(name));
    return found && platform::FileWritable(*found);
}

// A copy of the file found beside the program, unless the user's folder
// has one already.
void CopyOnce(const FilePath& from, const FilePath& to, std::string_view name) {
    const std::optional<FilePath> original = LocateFileNoCase(from / platform::OsName(name));
    // A file there under the same name in another letter case counts as well, so a later start
    // does not add a second one.
    if (!original || FileExistsNoCase(to / platform::OsName(name))) return;
    CopyWholeFile(*original, to / platform::OsName(name));
}

// The folder as the player reads it in the warning.
Text Shown(const FilePath& folder) {
#ifdef _WIN32
    return cp1251::FromQString(QString::fromStdWString(folder.native()));
#else
    return cp1251::FromQString(QFile::decodeName(QByteArray::fromStdString(folder.native())));
#endif
}

}  // namespace

Text SettingsFileName() { return Text("Программа.ini"_w); }
Text HistoryFileName() { return Text("История.txt"_w); }

FilesPlace ChooseFilesPlace(const FilePath& programFolder, const FilePath& userFolder) {
    // One folder serves both files, so one writable file is not enough when the folder takes no
    // new ones.
    if (platform::FolderTakesNewFiles(programFolder) ||
        (WritableHere(programFolder, SettingsFileName()) && WritableHere(programFolder, HistoryFileName())))
        return {programFolder, true, {}};

    // With an error code a failure does not throw; the code goes unread because the test after it
    // decides whether the folder is usable.
    std::error_code ec;
    if (!userFolder.empty()) fs::create_directories(userFolder, ec);
    if (!userFolder.empty() && platform::FolderTakesNewFiles(userFolder)) {
        CopyOnce(programFolder, userFolder, SettingsFileName());
        CopyOnce(programFolder, userFolder, HistoryFileName());
        return {userFolder, true, {}};
    }

    const Text warning =
        Format("История игр и параметры не будут сохраняться: в папку программы (%s) и в папку "
               "пользователя (%s) нельзя записывать."_w,
               {Arg(Shown(programFolder)), Arg(Shown(userFolder))});
    return {programFolder, false, warning};
}

FilePath UserDataFolder() {
    // Named by the program's file name, not by its title, which is Cyrillic and
    // may change with a translation.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // ChooseFilesPlace skips an empty user folder.
    if (base.isEmpty()) return {};
    const QString location = base + QStringLiteral("/kvadriks");
#ifdef _WIN32
    return FilePath(location.toStdWString());
#else
    return FilePath(QFile::encodeName(location).toStdString());
#endif
}
