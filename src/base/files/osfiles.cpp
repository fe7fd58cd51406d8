// The file layer's portable part: folder listing, the questions the
// standard library answers alike everywhere, the retry loop, and reading,
// appending, replacing and copying, over the building blocks each system
// gives in osfiles_linux.cpp and osfiles_win.cpp (see osfiles_p.h).
#include "files/osfiles.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "files/osfiles_p.h"
#include "system/random.h"

namespace fs = std::filesystem;

namespace platform {

std::optional<std::vector<FolderEntry>> ListFolder(const FilePath& folder) {
    std::error_code ec;
    fs::directory_iterator it(detail::OrCurrent(folder), ec);
    if (ec) return std::nullopt;
    std::vector<FolderEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::nullopt;
        const FilePath native = it->path().filename();
        std::optional<Text> name = NameInCp1251(native);
        if (!name) continue;
        const std::uint32_t attributes = detail::AttributesOf(*it, *name);
        entries.push_back({std::move(*name), native, attributes});
    }
    return entries;
}

std::string detail::UnguessableTail() {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    static std::random_device device;
    std::string tail(12, '0');
    for (char& c : tail) c = kDigits[device() % 36];
    return tail;
}

FilePath detail::WorkNamePrefix(const FilePath& name) {
    FilePath prefix(".");
    prefix += name.native();
    prefix += ".new";
    return prefix;
}

FilePath detail::WorkName(const FilePath& name) {
    FilePath work = WorkNamePrefix(name);
    work += std::to_string(CurrentProcess()) + "-" + UnguessableTail();
    return work;
}

FilePath FolderOf(const FilePath& path) { return detail::OrCurrent(path.parent_path()); }

bool SetCurrentFolder(const FilePath& folder) {
    std::error_code ec;
    fs::current_path(folder, ec);
    return !ec;
}

bool EntryExists(const FilePath& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

std::optional<std::uint64_t> FileSize(const FilePath& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

// ---- Reading ----------------------------------------------------------------

FileStatus ReadFileBlocks(const FilePath& path, const std::function<void(std::string_view)>& block) {
    detail::File file;
    if (const FileStatus s = file.Open(path, detail::File::Use::Read); s != FileStatus::Done) return s;
    if (file.Size() > kMaxWholeFile) return FileStatus::Failed;
    std::vector<char> buffer(kReadBlock);
    std::uint64_t total = 0;
    for (;;) {
        const detail::File::Moved n = file.ReadAt(buffer.data(), buffer.size(), total);
        if (n.status != FileStatus::Done) return n.status;
        if (n.bytes == 0) return FileStatus::Done;
        total += n.bytes;
        if (total > kMaxWholeFile) return FileStatus::Failed;  // it grew while we read it
        block(std::string_view(buffer.data(), n.bytes));
    }
}

FileStatus StreamFileBlocks(const FilePath& path, const std::function<void(std::string_view)>& block) {
    detail::File file;
    if (const FileStatus s = file.Open(path, detail::File::Use::Read); s != FileStatus::Done) return s;
    std::vector<char> buffer(kReadBlock);
    for (std::uint64_t at = 0; at < file.Size();) {
        const auto asked = static_cast<std::size_t>(std::min<std::uint64_t>(file.Size() - at, buffer.size()));
        const detail::File::Moved n = file.ReadAt(buffer.data(), asked, at);
        if (n.status != FileStatus::Done) return n.status;
        if (n.bytes == 0) break;  // cut short while we read it
        at += n.bytes;
        block(std::string_view(buffer.data(), n.bytes));
    }
    return FileStatus::Done;
}

std::optional<char> LastByte(const FilePath& path) {
    detail::File file;
    if (file.Open(path, detail::File::Use::Read) != FileStatus::Done || file.Size() == 0) return std::nullopt;
    char c = 0;
    const detail::File::Moved n = file.ReadAt(&c, 1, file.Size() - 1);
    if (n.status != FileStatus::Done || n.bytes != 1) return std::nullopt;
    return c;
}

// ---- Writing ----------------------------------------------------------------

namespace {

// Writes every byte from the offset on, in pieces of one block. A write
// that takes no byte would never end, and fails.
FileStatus WriteAll(const detail::File& file, std::string_view bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t n = std::min(kReadBlock, bytes.size() - done);
        const detail::File::Moved w = file.WriteAt(bytes.data() + done, n, offset + done);
        if (w.status != FileStatus::Done) return w.status;
        if (w.bytes == 0) return FileStatus::Failed;
        done += w.bytes;
    }
    return FileStatus::Done;
}

// Back to the old length after a failed write; if even that fails there is
// nothing left to try.
void CutBack(const detail::File& file, std::uint64_t size) { (void)file.SetSize(size); }

// The file itself, rewritten: its new size reserved first, so that a full
// disk leaves the old content as it was. A shorter content goes out with
// line breaks over the rest of the old one, in the same write, so that until
// the file is cut to its new size it reads as the new lines and empty ones,
// never as new lines followed by old ones.
FileStatus RewriteInPlace(const detail::Target& target, std::string_view bytes) {
    detail::File file;
    if (const FileStatus s = target.OpenInPlace(file); s != FileStatus::Done) return s;
    const std::uint64_t oldSize = file.Size();
    const std::uint64_t newSize = bytes.size();
    if (newSize > oldSize) {
        if (const FileStatus s = file.Reserve(0, newSize); s != FileStatus::Done) return s;
    }
    std::string padded;
    if (newSize < oldSize) {
        padded.reserve(static_cast<std::size_t>(oldSize));
        padded.append(bytes);
        padded.append(static_cast<std::size_t>(oldSize - newSize), '\n');
        bytes = padded;
    }
    if (const FileStatus s = WriteAll(file, bytes, 0); s != FileStatus::Done) {
        if (newSize > oldSize) CutBack(file, oldSize);
        return s;
    }
    if (newSize < oldSize) {
        if (const FileStatus s = file.SetSize(newSize); s != FileStatus::Done) return s;
    }
    if (const FileStatus s = file.Sync(); s != FileStatus::Done) return s;
    return file.Close();
}

// The process a work file's name says made it, when the name is one of the
// target's work names (the prefix, at most nine digits, a dash).
std::optional<std::uint32_t> WorkFileProcess(const FilePath::string_type& name, const FilePath::string_type& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::size_t dash = name.find(FilePath::value_type('-'), prefix.size());
    if (dash == FilePath::string_type::npos || dash == prefix.size() || dash - prefix.size() > 9) return std::nullopt;
    std::uint32_t process = 0;
    for (std::size_t i = prefix.size(); i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        process = process * 10 + static_cast<std::uint32_t>(name[i] - '0');
    }
    return process;
}

// Removes the work files of earlier saves of the target whose process is
// gone (killed between naming its file and the rename). A process that
// still runs, or one we may not ask about, keeps its file.
void SweepLeftWorkFiles(const detail::Target& target) {
    const FilePath::string_type prefix = detail::WorkNamePrefix(target.Name()).native();
    const std::uint32_t self = detail::CurrentProcess();
    target.ForEachNameBeside([&](const FilePath& name) {
        const std::optional<std::uint32_t> process = WorkFileProcess(name.native(), prefix);
        if (process && *process != 0 && *process != self && detail::ProcessGone(*process)) target.RemoveBeside(name);
    });
}

}  // namespace

FileStatus ReplaceFileContent(const FilePath& path, std::string_view bytes, InPlace inPlace) {
    detail::Target target;
    if (const FileStatus s = target.Find(path); s != FileStatus::Done) return s;
    // A file its owner made read-only is not ours to replace.
    if (const FileStatus s = target.Replaceable(); s != FileStatus::Done) return s;
    // A new file first: a save cut short leaves the old content whole.
    if (const detail::Step made = target.MakeWorkFile(); made.status != FileStatus::Done) {
        // A folder we may not add to, with a file we may write: rewrite it in place.
        const bool rewrite = made.refused && target.Exists() && inPlace == InPlace::Allowed;
        return rewrite ? RewriteInPlace(target, bytes) : made.status;
    }
    if (const FileStatus s = WriteAll(target.Work(), bytes, 0); s != FileStatus::Done) return s;
    if (const FileStatus s = target.Work().Sync(); s != FileStatus::Done) return s;
    if (const detail::Step put = target.ReplaceTarget(); put.status != FileStatus::Done) {
        target.DiscardWorkFile();
        // A folder that lets us add a file but not replace this one (a
        // sticky folder shared with the file's owner): the file itself may
        // still be ours to write.
        const bool rewrite = put.refused && target.Exists() && inPlace == InPlace::Allowed;
        return rewrite ? RewriteInPlace(target, bytes) : put.status;
    }
    SweepLeftWorkFiles(target);
    return FileStatus::Done;
}

FileStatus CopyToNewFile(const FilePath& from, const FilePath& to) {
    detail::File source;
    if (const FileStatus s = source.Open(from, detail::File::Use::Read); s != FileStatus::Done) return s;
    detail::Target target;
    if (const FileStatus s = target.Find(to); s != FileStatus::Done) return s;
    if (const detail::Step made = target.MakeWorkFile(); made.status != FileStatus::Done) return made.status;
    std::vector<char> buffer(kReadBlock);
    for (std::uint64_t at = 0;;) {
        const detail::File::Moved n = source.ReadAt(buffer.data(), buffer.size(), at);
        if (n.status != FileStatus::Done) return n.status;
        if (n.bytes == 0) break;
        const std::string_view block(buffer.data(), n.bytes);
        if (const FileStatus s = WriteAll(target.Work(), block, at); s != FileStatus::Done) return s;
        at += n.bytes;
    }
    if (const FileStatus s = target.Work().Sync(); s != FileStatus::Done) return s;
    return target.PutUnderNewName();
}

FileStatus AppendToFile(const FilePath& path, std::string_view bytes) {
    detail::File file;
    if (const FileStatus s = file.Open(path, detail::File::Use::Append); s != FileStatus::Done) return s;
    const std::uint64_t oldSize = file.Size();
    FileStatus s = file.Reserve(oldSize, bytes.size());
    if (s == FileStatus::Done) s = WriteAll(file, bytes, oldSize);
    if (s == FileStatus::Done) s = file.Sync();
    if (s != FileStatus::Done) {
        CutBack(file, oldSize);
        return s;
    }
    return file.Close();
}

FileStatus RetryFileCall(const std::function<FileStatus()>& attempt) {
    for (int i = 0; i < kFileAttempts; ++i) {
        const FileStatus s = attempt();
        if (s != FileStatus::Busy) return s;
        SleepMs(ProgramRandom().Below(10));
    }
    return FileStatus::Busy;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace platform
