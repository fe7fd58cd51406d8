// The file layer on Windows: the building blocks the portable part
// (osfiles.cpp) reads, appends, replaces and copies with, and the calls that
// stay with the system. Win32 calls, each with an explicit sharing mode, so
// that every error keeps its code.
#include "system/win32_p.h"

#include <string>
#include <system_error>
#include <utility>

#include "files/osfiles.h"
#include "files/osfiles_p.h"

namespace fs = std::filesystem;

namespace platform {

FilePath OsPath(std::string_view path) { return FilePath(cp1251::ToWide(path)); }

FilePath OsName(std::string_view name) { return FilePath(cp1251::ToWide(name)); }

std::optional<Text> NameInCp1251(const FilePath& name) { return cp1251::FromWideExact(name.native()); }

std::uint32_t detail::AttributesOf(const fs::directory_entry& entry, const Text&) {
    const DWORD attrs = GetFileAttributesW(entry.path().c_str());
    return attrs == INVALID_FILE_ATTRIBUTES ? kAttrReparsePoint : attrs;
}

// A link on Windows is the user's own making (making one takes a privilege
// an ordinary account lacks), and is followed.
FilePath ResolveLinks(const FilePath& path) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    FilePath target = fs::canonical(path, ec);
    return ec ? path : target;
}

// A folder holds one entry of a name whatever its case, so no look-alike
// stands beside the player's file; a second name of a file (a hard link)
// can be made only by whoever may write the file already; and the data
// folder's ACL is the user's. Every entry counts as the player's.
Ownership OwnershipOf(const FilePath&) { return Ownership::Players; }

bool MakeFolders(const FilePath& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

FilePath ProgramFile() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return FilePath(buffer);
}

namespace {

FileStatus StatusOf(DWORD error) {
    switch (error) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_DELETE_PENDING:
        case ERROR_TOO_MANY_OPEN_FILES:
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return FileStatus::Busy;
        default: return FileStatus::Failed;
    }
}

FileStatus LastStatus() { return StatusOf(GetLastError()); }

HANDLE H(const detail::File& file) { return reinterpret_cast<HANDLE>(file.native()); }

detail::File Owned(HANDLE h, std::uint64_t size = 0) {
    return detail::File(reinterpret_cast<detail::File::Native>(h), size);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// An existing file on a disk; a folder, a device ("CON", "NUL", "nul.txt")
// or a pipe under the name fails with access denied.
detail::File OpenFile(const FilePath& path, DWORD access, DWORD share) {
    // A read-only file is not opened for writing, by whoever asks.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if ((access & GENERIC_WRITE) && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return detail::File();
    }
    detail::File file =
        Owned(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid() && GetFileType(H(file)) != FILE_TYPE_DISK) {
        (void)file.Close();
        SetLastError(ERROR_ACCESS_DENIED);
    }
    return file;
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

// A new file under a fresh work name in the folder, beside the target's
// name; another name is tried while one stands there. Shared with nobody
// while it is written.
detail::File NewFileBeside(const FilePath& folder, const FilePath& name, FilePath& temp, DWORD flags) {
    detail::File file;
    FilePath tried;
    detail::ClaimWorkName(name, tried, [&](const FilePath& work) {
        temp = folder / work;
        file = Owned(
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
        if (file.Valid()) return detail::Claim::Made;
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? detail::Claim::Taken
                                                                           : detail::Claim::Refused;
    });
    if (!file.Valid()) temp.clear();
    return file;
}

}  // namespace

// ---- The building blocks of osfiles.cpp ------------------------------------

detail::File::~File() {
    if (Valid()) CloseHandle(H(*this));
}

FileStatus detail::File::Open(const FilePath& path, Use use) {
    // In the order of Use: reading, appending, rewriting in place.
    static constexpr struct {
        DWORD access, share;
    } kUses[] = {
        {GENERIC_READ, kShareAll},
        {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE},
        {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ},
    };
    const auto& how = kUses[static_cast<int>(use)];
    File file = OpenFile(path, how.access, how.share);
    if (!file.Valid()) return LastStatus();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(H(file), &size)) return FileStatus::Failed;
    file.size_ = static_cast<std::uint64_t>(size.QuadPart);
    *this = std::move(file);
    return FileStatus::Done;
}

// A read at the end of the file answers ERROR_HANDLE_EOF where an offset is
// given: no bytes, as at the end of any read.
detail::File::Moved detail::File::ReadAt(char* to, std::size_t size, std::uint64_t offset) const {
    OVERLAPPED at = At(offset);
    DWORD n = 0;
    if (!ReadFile(H(*this), to, static_cast<DWORD>(size), &n, &at))
        return {GetLastError() == ERROR_HANDLE_EOF ? FileStatus::Done : LastStatus(), 0};
    return {FileStatus::Done, n};
}

detail::File::Moved detail::File::WriteAt(const char* from, std::size_t size, std::uint64_t offset) const {
    OVERLAPPED at = At(offset);
    DWORD written = 0;
    if (!WriteFile(H(*this), from, static_cast<DWORD>(size), &written, &at)) return {LastStatus(), 0};
    return {FileStatus::Done, written};
}

// Growing a file makes the file system find room for every new byte at
// once, so that a full disk shows before anything is written.
// The room is allocated while the end of the file stays where it is, so
// that a program ended in the middle of the write leaves no zeros past the
// last byte written. A disk that is full says so here; a file system that
// cannot allocate ahead writes as it can.
FileStatus detail::File::Reserve(std::uint64_t from, std::uint64_t length) const {
    if (length == 0) return FileStatus::Done;
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(from + length);
    if (SetFileInformationByHandle(H(*this), FileAllocationInfo, &room, sizeof room)) return FileStatus::Done;
    const DWORD error = GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? StatusOf(error) : FileStatus::Done;
}

FileStatus detail::File::SetSize(std::uint64_t size) const {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(H(*this), to, nullptr, FILE_BEGIN) || !SetEndOfFile(H(*this))) return LastStatus();
    return FileStatus::Done;
}

FileStatus detail::File::Sync() const { return FlushFileBuffers(H(*this)) ? FileStatus::Done : LastStatus(); }

FileStatus detail::File::Close() {
    const auto h = reinterpret_cast<HANDLE>(std::exchange(native_, kNone));
    return CloseHandle(h) ? FileStatus::Done : LastStatus();
}

struct detail::Target::Impl {
    FilePath path;
    FilePath folder;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;  // of what stands under the name
    File work;
    FilePath temp;  // the work file's path; empty while there is none
};

detail::Target::Target() : impl_(std::make_unique<Impl>()) {}

detail::Target::~Target() { DiscardWorkFile(); }

FileStatus detail::Target::Find(const FilePath& path) {
    Impl& t = *impl_;
    t.path = path;
    t.folder = FolderOf(path);
    t.attributes = GetFileAttributesW(path.c_str());
    return FileStatus::Done;
}

bool detail::Target::Exists() const { return impl_->attributes != INVALID_FILE_ATTRIBUTES; }

// A folder, a device, or a file its owner made read-only is not ours to
// replace.
FileStatus detail::Target::Replaceable() const {
    if (!Exists()) return FileStatus::Done;
    const DWORD attributes = impl_->attributes;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY))
        return FileStatus::Failed;
    return FileStatus::Done;
}

FileStatus detail::Target::OpenInPlace(File& file) const { return file.Open(impl_->path, File::Use::Rewrite); }

// A new hidden-named file beside the target; access denied: the folder
// takes no new file.
detail::Step detail::Target::MakeWorkFile() {
    Impl& t = *impl_;
    t.work = NewFileBeside(t.folder, t.path.filename(), t.temp, 0);
    if (!t.work.Valid()) {
        const DWORD error = GetLastError();
        return {StatusOf(error), error == ERROR_ACCESS_DENIED};
    }
    return {FileStatus::Done};
}

const detail::File& detail::Target::Work() const { return impl_->work; }

detail::Step detail::Target::ReplaceTarget() {
    Impl& t = *impl_;
    if (const FileStatus s = t.work.Close(); s != FileStatus::Done) return {s};
    // The new file keeps the old one's attributes (hidden, say).
    if (Exists()) SetFileAttributesW(t.temp.c_str(), t.attributes);
    if (!MoveFileExW(t.temp.c_str(), t.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        // Windows refuses to replace a file while anybody has it open, even a
        // reader that shares everything, and calls it "access denied". The
        // folder took our new file and the file is not read-only, so it is
        // in use for a moment, not forbidden.
        return {error == ERROR_ACCESS_DENIED && Exists() ? FileStatus::Busy : StatusOf(error)};
    }
    t.temp.clear();
    return {FileStatus::Done};
}

FileStatus detail::Target::PutUnderNewName() {
    Impl& t = *impl_;
    if (const FileStatus s = t.work.Close(); s != FileStatus::Done) return s;
    // Without MOVEFILE_REPLACE_EXISTING: whatever stands under the name stays.
    if (!MoveFileExW(t.temp.c_str(), t.path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? FileStatus::Failed : StatusOf(error);
    }
    t.temp.clear();
    return FileStatus::Done;
}

// Closed first: a file still open with no sharing cannot be removed.
void detail::Target::DiscardWorkFile() {
    Impl& t = *impl_;
    if (t.work.Valid()) (void)t.work.Close();
    if (!t.temp.empty()) DeleteFileW(t.temp.c_str());
    t.temp.clear();
}

FilePath detail::Target::Name() const { return impl_->path.filename(); }

void detail::Target::ForEachNameBeside(const std::function<void(const FilePath&)>& name) const {
    std::error_code ec;
    for (fs::directory_iterator it(impl_->folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        name(it->path().filename());
}

// A work file's own kind only: no folder, no link, no device.
void detail::Target::RemoveBeside(const FilePath& name) const {
    const FilePath left = impl_->folder / name;
    const DWORD attributes = GetFileAttributesW(left.c_str());
    constexpr DWORD kNoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & kNoFile)) DeleteFileW(left.c_str());
}

std::uint32_t detail::CurrentProcess() { return GetCurrentProcessId(); }

// No such process is ERROR_INVALID_PARAMETER; one that is asked for and has
// ended still has its exit code.
bool detail::ProcessGone(std::uint32_t process) {
    const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!h) return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(h, &code) && code != STILL_ACTIVE;
    CloseHandle(h);
    return ended;
}

// ---- The calls that stay with the system -----------------------------------

bool CreateEmptyFile(const FilePath& path) {
    const detail::File file =
        Owned(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.Valid();
}

bool FolderTakesNewFiles(const FilePath& folder) {
    FilePath probe;
    const detail::File file =
        NewFileBeside(detail::OrCurrent(folder), FilePath(L"kvadriks-probe"), probe, FILE_FLAG_DELETE_ON_CLOSE);
    return file.Valid();
}

bool FileWritable(const FilePath& path) {
    const detail::File file = OpenFile(path, GENERIC_WRITE, kShareAll);
    // Another program holding it now does not make it ours any less.
    return file.Valid() || GetLastError() == ERROR_SHARING_VIOLATION;
}

bool FileReadable(const FilePath& path) {
    const detail::File file = OpenFile(path, GENERIC_READ, kShareAll);
    return file.Valid() || GetLastError() == ERROR_SHARING_VIOLATION;
}

struct FolderLock::Impl {
    explicit Impl(const FilePath& folder)
        : file(Owned(CreateFileW((detail::OrCurrent(folder) / L".kvadriks.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                                 kShareAll, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr))) {}
    ~Impl() {
        OVERLAPPED at{};
        if (held) UnlockFileEx(H(file), 0, 1, 0, &at);
    }
    bool TryLock() {
        OVERLAPPED at{};
        return LockFileEx(H(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
    }
    bool Contended() const { return GetLastError() == ERROR_LOCK_VIOLATION; }
    bool Usable() const { return file.Valid() && GetFileType(H(file)) == FILE_TYPE_DISK; }
    detail::File file;
    bool held = false;
};

FolderLock::FolderLock(const FilePath& folder) : impl_(std::make_unique<Impl>(folder)) {}

FolderLock::~FolderLock() = default;

FolderLock::State FolderLock::Acquire(int waitMs) { return detail::WaitForLock(*impl_, waitMs); }

void ReportFileErrorsAsFailures() { SetErrorMode(SEM_FAILCRITICALERRORS); }

}  // namespace platform
