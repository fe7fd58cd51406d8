#include "keeping/filesplace.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "files/datafolder.h"
#include "files/programfolder.h"
#include "files/textfiles.h"
#include "history/historyfile.h"
#include "settings/settingsfile.h"
#include "text/format.h"
#include "text/letters.h"
#include "text/shown.h"

namespace fs = std::filesystem;
using platform::FilePath;

namespace {

constexpr std::string_view kDesktopEntry = "org.example.kvadriks.desktop";

// True when a save of the file can work: the file that stands there may be
// written, or nothing stands there and the folder takes a new file.
bool CanSave(const FilePath& folder, std::string_view name) {
    const FilePath path = folder / platform::OsName(name);
    if (const std::optional<FilePath> found = LocateFileNoCase(path)) return platform::FileWritable(*found);
    return !OccupiedByNonFile(path) && platform::FolderTakesNewFiles(folder);
}

bool KeepsFiles(const FilePath& folder) {
    return CanSave(folder, SettingsFileName()) && CanSave(folder, history::FileName());
}

// The file found beside the program, copied into the user's folder unless
// that has one already. False only when a copy was due and could not be
// made; an original we may not read is not ours to carry over.
bool CopyOnce(const FilePath& from, const FilePath& to, std::string_view name) {
    const std::optional<FilePath> original = LocateFileNoCase(from / platform::OsName(name));
    if (!original || !platform::FileReadable(*original)) return true;
    if (FileExistsNoCase(to / platform::OsName(name)) || OccupiedByNonFile(to / platform::OsName(name))) return true;
    return CopyToNewFile(*original, to / platform::OsName(name));
}

// Names the folders that were tried: an installed copy never tries its own.
Text NowhereWarning(const FilePath& programFolder, const FilePath& userFolder, bool installed) {
    constexpr std::string_view kLead = "История игр и параметры не будут сохраняться: "_w;
    Text why;
    if (installed && !userFolder.empty())
        why = Format("в папку пользователя (%s) нельзя записывать."_w, {Arg(ShownPath(userFolder))});
    else if (installed)
        why = Text("папку пользователя не удалось определить."_w);
    else if (!programFolder.empty() && !userFolder.empty())
        why = Format("в папку программы (%s) и в папку пользователя (%s) нельзя записывать."_w,
                     {Arg(ShownPath(programFolder)), Arg(ShownPath(userFolder))});
    else if (!userFolder.empty())
        why = Format("папку программы не удалось определить, а в папку пользователя (%s) нельзя записывать."_w,
                     {Arg(ShownPath(userFolder))});
    else if (!programFolder.empty())
        why = Format("в папку программы (%s) нельзя записывать, а папку пользователя не удалось определить."_w,
                     {Arg(ShownPath(programFolder))});
    else
        why = Text("не удалось определить ни папку программы, ни папку пользователя."_w);
    return Text(kLead) + why;
}

// One sentence for each file of somebody else's that the folder holds under
// the names of the two files, a few of each at most: the game passes them
// over, and the player should know why his files are not where he looks, or
// that a stranger's stand beside them. Empty when there is none.
Text ForeignFilesNote(const FilePath& folder) {
    constexpr std::size_t kNamed = 2;  // of each name: a folder full of look-alikes makes no wall of text
    Text note;
    std::size_t unnamed = 0;
    for (const Text& name : {SettingsFileName(), history::FileName()}) {
        const std::vector<ForeignEntry> foreign = ForeignEntriesNoCase(folder / platform::OsName(name));
        for (std::size_t i = 0; i < foreign.size() && i < kNamed; ++i) {
            if (!note.empty()) note += ' ';
            note += Format(foreign[i].whose == platform::Ownership::HardLink
                               ? "Файл %s — вторая ссылка на файл, лежащий в другом месте, и её мог сделать другой "
                                 "пользователь: игра не читает этот файл и не пишет в него."_w
                               : "Файл %s принадлежит другому пользователю: игра не читает его и не пишет в него."_w,
                           {Arg(ShownPath(foreign[i].path))});
        }
        unnamed += foreign.size() - std::min(foreign.size(), kNamed);
    }
    if (unnamed > 0) note += Format(" Таких чужих файлов рядом ещё: %d."_w, {Arg(static_cast<std::int64_t>(unnamed))});
    return note;
}

// The sentences that are not empty, one after another.
Text Sentences(std::initializer_list<Text> parts) {
    Text text;
    for (const Text& part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += ' ';
        text += part;
    }
    return text;
}

Text CopyWarning(const FilePath& programFolder, const FilePath& userFolder) {
    return Format(
        "История игр и параметры в этот раз не будут сохраняться: их не удалось перенести из папки "
        "программы (%s) в папку пользователя (%s). Программа попробует снова при следующем запуске."_w,
        {Arg(ShownPath(programFolder)), Arg(ShownPath(userFolder))});
}

FilePath Known(const FilePath& folder) { return folder.is_absolute() ? folder : FilePath(); }

}  // namespace

bool InstalledCopy(const FilePath& programFolder) {
    const FilePath name = programFolder.filename();
    if (name != "games" && name != "bin") return false;
    std::error_code ec;
    return fs::is_regular_file(programFolder.parent_path() / "share" / "applications" / kDesktopEntry, ec);
}

FilesPlace ChooseFilesPlace(const FilePath& programFolderAsked, const FilePath& userFolderAsked, bool installed) {
    const FilePath programFolder = Known(programFolderAsked);
    const FilePath userFolder = Known(userFolderAsked);
    const bool portable = !programFolder.empty() && !installed;
    // Somebody else's files beside a portable copy are named whatever is
    // chosen: passed over where the player's own are kept there, or the
    // reason the files go elsewhere.
    const Text beside = portable ? ForeignFilesNote(programFolder) : Text();
    if (portable && KeepsFiles(programFolder)) return {programFolder, {}, beside};

    if (!userFolder.empty()) {
        platform::MakeFolders(userFolder);
        if (KeepsFiles(userFolder)) {
            const Text inUserFolder = ForeignFilesNote(userFolder);
            // Each copy is whole or absent, so a file copied now is never
            // copied again, and one that failed is tried at the next start.
            // Somebody else's files are never copied (LocateFileNoCase).
            const bool copied = programFolder.empty() || (CopyOnce(programFolder, userFolder, SettingsFileName()) &&
                                                          CopyOnce(programFolder, userFolder, history::FileName()));
            if (copied) {
                const Text moved = beside.empty()
                                       ? Text()
                                       : Format("История игр и параметры сохраняются в папке пользователя (%s)."_w,
                                                {Arg(ShownPath(userFolder))});
                return {userFolder, {}, Sentences({beside, moved, inUserFolder})};
            }
            const bool ownSettings = FileExistsNoCase(userFolder / platform::OsName(SettingsFileName()));
            return {{},
                    ownSettings ? userFolder : programFolder,
                    Sentences({CopyWarning(programFolder, userFolder), beside, inUserFolder})};
        }
    }
    const Text inUserFolder = userFolder.empty() ? Text() : ForeignFilesNote(userFolder);
    return {{}, programFolder, Sentences({NowhereWarning(programFolder, userFolder, installed), beside, inUserFolder})};
}

FilesPlace ChooseFilesPlace() {
    const FilePath programFolder = ExeFolder();
    return ChooseFilesPlace(programFolder, platform::UserDataFolder(), InstalledCopy(programFolder));
}

FilePath HistoryToRead(const FilePath& programFolderAsked, const FilePath& userFolderAsked, bool installed) {
    const FilePath programFolder = Known(programFolderAsked);
    const FilePath userFolder = Known(userFolderAsked);
    if (!programFolder.empty() && !installed && KeepsFiles(programFolder)) return history::FileIn(programFolder);
    if (!userFolder.empty() && FileExistsNoCase(history::NamedIn(userFolder))) return history::FileIn(userFolder);
    // Not somebody else's under the very name: the game would never copy it.
    if (!programFolder.empty() && !OccupiedByNonFile(history::NamedIn(programFolder)))
        return history::FileIn(programFolder);
    return userFolder.empty() ? FilePath() : history::NamedIn(userFolder);
}

FilePath HistoryToRead() {
    const FilePath programFolder = ExeFolder();
    return HistoryToRead(programFolder, platform::UserDataFolder(), InstalledCopy(programFolder));
}

FilePath HistoryToRead(const FilesPlace& place) {
    return history::FileIn(place.Kept() ? place.folder : place.readFrom);
}
