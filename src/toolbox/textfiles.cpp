#include "toolbox/textfiles.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/osfiles.h"
#include "toolbox/paths.h"

namespace {

constexpr std::array<std::uint32_t, 38> kFileAttributeSets = {
    0x01,   0x02,   0x03,   0x04,   0x05,   0x06,   0x07,                                   // R H S mixes
    0x20,   0x21,   0x22,   0x23,   0x24,   0x25,   0x26,   0x27,                           // archive
    0x80,                                                                                   // normal
    0x120,  0x121,  0x122,                                                                  // temporary
    0x800,                                                                                  // compressed
    0x820,  0x821,  0x822,  0x823,  0x824,  0x825,  0x826,                                  // compressed archive
    0x2006,                                                                                 // not indexed
    0x2020, 0x2021, 0x2022, 0x2023, 0x2024, 0x2025, 0x2026,                                 // not indexed archive
    0x2820, 0x2821, 0x2822,                                                                 // all three
};

// An append waits this long for another process to finish its own.
constexpr int kAppendLockWaitMs = 5000;

Text JoinPath(std::string_view folder, std::string_view name) {
    return Text(folder) + "\\" + Text(name);
}

const platform::FolderEntry* FindEntry(const std::vector<platform::FolderEntry>& entries,
                                       const Text& lowerName, bool filesOnly) {
    for (const auto& entry : entries)
        if ((!filesOnly || CountsAsFile(entry.attributes)) && LowerCp1251(entry.name) == lowerName)
            return &entry;
    return nullptr;
}

// The file's path under the name it really has, found as FileExistsNoCase
// finds it (and with the same change of the current folder).
std::optional<Text> LocateFileNoCase(std::string_view path) {
    const Text folder = FolderOf(path);
    if (!platform::SetCurrentFolder(folder + "\\")) return std::nullopt;
    const auto entries = platform::ListFolder("");
    if (!entries) return std::nullopt;
    const auto* entry = FindEntry(*entries, LowerCp1251(FileNameOf(path)), true);
    if (!entry) return std::nullopt;
    return JoinPath(folder, entry->name);
}

// True when the folder holds an entry of the name that does not count as a
// file; when the folder cannot be listed, when anything stands under the path.
bool HeldByNonFile(const std::optional<std::vector<platform::FolderEntry>>& entries, std::string_view path) {
    if (!entries) return platform::EntryExists(path);
    const Text lowerName = LowerCp1251(FileNameOf(path));
    return FindEntry(*entries, lowerName, false) && !FindEntry(*entries, lowerName, true);
}

// Where a write of the path lands: an existing file of that name in another
// letter case is that file, and a link keeps pointing at its target. None
// when what stands under the name is no file.
std::optional<Text> WriteTarget(std::string_view path) {
    const Text folder = FolderOf(path);
    const Text name = FileNameOf(path);
    const auto entries = platform::ListFolder(folder);
    if (HeldByNonFile(entries, path)) return std::nullopt;
    Text target(path);
    if (entries) {
        const bool exact = std::any_of(entries->begin(), entries->end(),
                                       [&](const auto& e) { return e.name == name && CountsAsFile(e.attributes); });
        const auto* entry = exact ? nullptr : FindEntry(*entries, LowerCp1251(name), true);
        if (entry) target = folder.empty() ? entry->name : JoinPath(folder, entry->name);
    }
    return platform::ResolveLinks(target);
}

// The file's bytes; without keepEveryByte, each block loses the rest of
// itself from its first NUL on, as the line reader wants it.
std::optional<Text> ReadFile(std::string_view path, bool keepEveryByte) {
    Text text;
    const bool opened = platform::RetryFileCall([&] {
        text.clear();
        text.reserve(platform::FileSizeHint(path) + 512);  // room for a line to come
        return platform::ReadFileBlocks(path, [&](std::string_view block) {
            text.append(keepEveryByte ? block : block.substr(0, block.find('\0')));
        });
    });
    if (!opened) return std::nullopt;
    return text;
}

void CutAtNul(Text& text) {
    const std::size_t nul = text.find('\0');
    if (nul != Text::npos) text.resize(nul);
}

bool WriteWhole(std::string_view path, std::string_view bytes) {
    const std::optional<Text> target = WriteTarget(path);
    if (!target) return false;
    return platform::RetryFileCall([&] { return platform::ReplaceFileContent(*target, bytes); });
}

}  // namespace

bool CountsAsFile(std::uint32_t attributes) {
    return std::find(kFileAttributeSets.begin(), kFileAttributeSets.end(), attributes) != kFileAttributeSets.end();
}

bool FileExistsNoCase(std::string_view path) { return LocateFileNoCase(path).has_value(); }

bool OccupiedByNonFile(std::string_view path) { return HeldByNonFile(platform::ListFolder(FolderOf(path)), path); }

std::optional<Text> EnsureFile(std::string_view path) {
    if (std::optional<Text> found = LocateFileNoCase(path)) return found;
    if (OccupiedByNonFile(path)) return std::nullopt;
    platform::CreateEmptyFile(path);
    return LocateFileNoCase(path);
}

bool LoadLines(LineList& lines, std::string_view path) {
    const std::optional<Text> found = LocateFileNoCase(path);
    if (!found) {
        lines.clear();
        return false;
    }
    const std::optional<Text> text = ReadFile(*found, false);
    if (!text) return false;
    SetListText(lines, *text);
    return true;
}

bool SaveLines(const LineList& lines, std::string_view path) {
    Text text = ListText(lines);
    CutAtNul(text);
    return WriteWhole(path, text);
}

void AppendLine(std::string_view path, std::string_view line) {
    platform::FileLock lock(path);
    if (!lock.Acquire(kAppendLockWaitMs)) return;  // the line is lost; the file is not

    const std::optional<Text> found = EnsureFile(path);
    if (!found) return;

    std::optional<Text> bytes = ReadFile(*found, true);
    if (!bytes) return;  // could not read it: a rewrite would lose it

    Text content;
    if (IsNormalListText(*bytes)) {
        content = std::move(*bytes);  // the usual case: a file this program wrote
    } else if (bytes->find('\0') == Text::npos) {
        content = NormalizedListText(*bytes);
    } else {
        // Reading would drop bytes here: keep every one of them and add after them.
        content = *bytes;
        if (!content.empty() && content.back() != '\n' && content.back() != '\r') content += kCrLf;
    }
    Text added = Text(line) + Text(kCrLf);
    CutAtNul(added);
    content += added;
    WriteWhole(*found, content);
}
