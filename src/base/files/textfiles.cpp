#include "files/textfiles.h"

#include <algorithm>
#include <array>

#include "text/letters.h"

using platform::FileStatus;

namespace {

constexpr std::array<std::uint32_t, 38> kFileAttributeSets = {
    0x01,   0x02,   0x03,   0x04,   0x05,   0x06,   0x07,          // R H S mixes
    0x20,   0x21,   0x22,   0x23,   0x24,   0x25,   0x26,   0x27,  // archive
    0x80,                                                          // normal
    0x120,  0x121,  0x122,                                         // temporary
    0x800,                                                         // compressed
    0x820,  0x821,  0x822,  0x823,  0x824,  0x825,  0x826,         // compressed archive
    0x2006,                                                        // not indexed
    0x2020, 0x2021, 0x2022, 0x2023, 0x2024, 0x2025, 0x2026,        // not indexed archive
    0x2820, 0x2821, 0x2822,                                        // all three
};

using Entries = std::vector<platform::FolderEntry>;

// What a folder holds under a name, but for the case of its letters, gone
// through in the order the folder lists its entries.
struct NameInFolder {
    const platform::FolderEntry* file = nullptr;  // the first of the player's files
    bool nonFile = false;               // an entry of the player's that is no file: a folder, a pipe, a dangling link
    bool nameTaken = false;             // somebody else's entry stands under the very name
    std::vector<ForeignEntry> foreign;  // somebody else's entries, passed over
};

// `where` is the folder as the entries' paths are to be spelt from here.
NameInFolder Look(const Entries& entries, const FilePath& where, const FilePath& name) {
    NameInFolder found;
    const std::optional<Text> asked = platform::NameInCp1251(name);
    if (!asked) return found;
    const Text lowerName = LowerCp1251(*asked);
    for (const auto& entry : entries) {
        if (LowerCp1251(entry.name) != lowerName) continue;
        const FilePath path = where / entry.native;
        const platform::Ownership whose = platform::OwnershipOf(path);
        const bool file = CountsAsFile(entry.attributes);
        if (whose != platform::Ownership::Players) {
            const bool exact = entry.native == name;
            found.nameTaken = found.nameTaken || exact;
            if (file || exact) found.foreign.push_back({path, whose});
        } else if (file) {
            if (!found.file) found.file = &entry;
        } else {
            found.nonFile = true;
        }
    }
    return found;
}

// True when nothing of the player's can be written under the path: no file of
// his stands under the name (in any case) and something else does, an entry
// of his that is no file, or anything of somebody else's under the very
// name. When the folder cannot be listed, when anything stands under the path.
bool HeldByNonFile(const std::optional<Entries>& entries, const FilePath& path) {
    if (!entries) return platform::EntryExists(path);
    const NameInFolder found = Look(*entries, platform::FolderOf(path), path.filename());
    return !found.file && (found.nonFile || found.nameTaken);
}

// Where a write of the path lands: the file LocateFileNoCase finds, and a
// link keeps pointing at its target. None when what stands under the name
// is no file of the player's.
std::optional<FilePath> WriteTarget(const FilePath& path) {
    const FilePath folder = platform::FolderOf(path);
    const auto entries = platform::ListFolder(folder);
    if (!entries) return platform::EntryExists(path) ? std::nullopt : std::optional(platform::ResolveLinks(path));
    const NameInFolder found = Look(*entries, folder, path.filename());
    if (found.file) return platform::ResolveLinks(folder / found.file->native);
    if (found.nonFile || found.nameTaken) return std::nullopt;
    return platform::ResolveLinks(path);
}

void CutAtNul(Text& text) {
    const std::size_t nul = text.find('\0');
    if (nul != Text::npos) text.resize(nul);
}

bool Replace(const FilePath& target, std::string_view bytes, platform::InPlace inPlace) {
    return platform::RetryFileCall([&] { return platform::ReplaceFileContent(target, bytes, inPlace); }) ==
           FileStatus::Done;
}

}  // namespace

bool CountsAsFile(std::uint32_t attributes) {
    return std::find(kFileAttributeSets.begin(), kFileAttributeSets.end(), attributes) != kFileAttributeSets.end();
}

std::optional<FilePath> LocateFileNoCase(const FilePath& path) {
    const FilePath folder = platform::FolderOf(path);
    if (!platform::SetCurrentFolder(folder)) return std::nullopt;
    const auto entries = platform::ListFolder(FilePath());
    if (!entries) return std::nullopt;
    const NameInFolder found = Look(*entries, FilePath(), path.filename());  // the folder is the current one now
    if (!found.file) return std::nullopt;
    return folder / found.file->native;
}

std::vector<ForeignEntry> ForeignEntriesNoCase(const FilePath& path) {
    const FilePath folder = platform::FolderOf(path);
    const auto entries = platform::ListFolder(folder);
    if (!entries) return {};
    return Look(*entries, folder, path.filename()).foreign;
}

bool FileExistsNoCase(const FilePath& path) { return LocateFileNoCase(path).has_value(); }

bool OccupiedByNonFile(const FilePath& path) {
    return HeldByNonFile(platform::ListFolder(platform::FolderOf(path)), path);
}

std::optional<FilePath> EnsureFile(const FilePath& path) {
    if (std::optional<FilePath> found = LocateFileNoCase(path)) return found;
    if (OccupiedByNonFile(path)) return std::nullopt;
    platform::CreateEmptyFile(path);
    return LocateFileNoCase(path);
}

bool LoadLines(LineList& lines, const FilePath& path) {
    const std::optional<FilePath> found = LocateFileNoCase(path);
    if (!found) {
        lines.clear();
        return false;
    }
    const std::optional<Text> text = ReadWholeFile(*found);
    if (!text) return false;
    SetListText(lines, *text);  // which ends the text at its first NUL
    return true;
}

bool SaveLines(const LineList& lines, const FilePath& path) {
    Text text = ListText(lines);
    CutAtNul(text);
    const std::optional<FilePath> target = WriteTarget(path);
    return target && Replace(*target, text, platform::InPlace::Allowed);
}

bool CopyToNewFile(const FilePath& from, const FilePath& to) {
    return platform::RetryFileCall([&] { return platform::CopyToNewFile(from, to); }) == FileStatus::Done;
}

std::optional<Text> ReadWholeFile(const FilePath& path) {
    Text text;
    const FileStatus status = platform::RetryFileCall([&] {
        text.clear();
        const std::uint64_t size = platform::FileSize(path).value_or(0);
        text.reserve(static_cast<std::size_t>(std::min(size, platform::kMaxWholeFile)) + 512);  // room for a line
        return platform::ReadFileBlocks(path, [&](std::string_view block) { text.append(block); });
    });
    if (status != FileStatus::Done) return std::nullopt;
    return text;
}

bool ReplaceWholeFile(const FilePath& path, std::string_view bytes) {
    return Replace(path, bytes, platform::InPlace::Never);
}
