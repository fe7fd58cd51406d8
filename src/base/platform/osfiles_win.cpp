// The file layer on Windows: Win32 calls, each with an explicit sharing
// mode, so that every error keeps its code.
#include "platform/win32_p.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "platform/osfiles.h"
#include "platform/osfiles_p.h"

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

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
    ~Handle() {
        if (valid()) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    // Closes now, so that a failure to close can be seen.
    bool Close() { return CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE h_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// An existing file on a disk; a folder, a device ("CON", "NUL", "nul.txt")
// or a pipe under the name fails with access denied.
Handle OpenFile(const FilePath& path, DWORD access, DWORD share) {
    // A read-only file is not opened for writing, by whoever asks.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if ((access & GENERIC_WRITE) && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return Handle(INVALID_HANDLE_VALUE);
    }
    Handle h(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (h.valid() && GetFileType(h.get()) != FILE_TYPE_DISK) {
        h.Close();
        SetLastError(ERROR_ACCESS_DENIED);
    }
    return h;
}

std::optional<std::uint64_t> SizeOf(HANDLE h) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

// Sets the file's length; growing it makes the file system find room for
// every new byte at once, so that a full disk shows before anything is
// written.
FileStatus SetSize(HANDLE h, std::uint64_t size) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(h, to, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) return LastStatus();
    return FileStatus::Done;
}

// Back to the old length after a failed write; if even that fails there is
// nothing left to try.
void CutBack(HANDLE h, std::uint64_t size) { (void)SetSize(h, size); }

// Writes every byte from the offset on, in pieces of one block.
FileStatus WriteAll(HANDLE h, std::string_view bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = static_cast<DWORD>(std::min(kReadBlock, bytes.size() - done));
        OVERLAPPED at = At(offset + done);
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, n, &written, &at)) return LastStatus();
        if (written == 0) return FileStatus::Failed;
        done += written;
    }
    return FileStatus::Done;
}

FileStatus Sync(HANDLE h) { return FlushFileBuffers(h) ? FileStatus::Done : LastStatus(); }

FileStatus Finish(Handle& h, FileStatus s) {
    if (s == FileStatus::Done) s = Sync(h.get());
    if (s == FileStatus::Done && !h.Close()) s = LastStatus();
    return s;
}

FileStatus RewriteInPlace(const FilePath& path, std::string_view bytes) {
    Handle h = OpenFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    if (!h.valid()) return LastStatus();
    const std::optional<std::uint64_t> oldSize = SizeOf(h.get());
    if (!oldSize) return LastStatus();
    const std::uint64_t newSize = bytes.size();
    if (newSize > *oldSize) {
        if (const FileStatus s = SetSize(h.get(), newSize); s != FileStatus::Done) {
            CutBack(h.get(), *oldSize);
            return s;
        }
    }
    if (const FileStatus s = WriteAll(h.get(), bytes, 0); s != FileStatus::Done) {
        if (newSize > *oldSize) CutBack(h.get(), *oldSize);
        return s;
    }
    return Finish(h, newSize < *oldSize ? SetSize(h.get(), newSize) : FileStatus::Done);
}

// ".name.new<process>-<random>" beside the file, made new; another name is
// tried while one stands there.
Handle NewFileBeside(const FilePath& folder, const FilePath& path, FilePath& temp, DWORD flags) {
    for (int n = 0; n < 100; ++n) {
        const std::string tail = detail::UnguessableTail();
        temp = folder / (L"." + path.filename().wstring() + L".new" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                         std::wstring(tail.begin(), tail.end()));
        Handle h(
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
        if (h.valid() || (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)) return h;
    }
    return Handle(INVALID_HANDLE_VALUE);
}

}  // namespace

FileStatus ReadFileBlocks(const FilePath& path, const std::function<void(std::string_view)>& block) {
    // Shared with everybody, a save renaming over the file included.
    Handle h = OpenFile(path, GENERIC_READ, kShareAll);
    if (!h.valid()) return LastStatus();
    const std::optional<std::uint64_t> size = SizeOf(h.get());
    if (!size || *size > kMaxWholeFile) return FileStatus::Failed;
    std::vector<char> buffer(kReadBlock);
    std::uint64_t total = 0;
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) return LastStatus();
        if (n == 0) return FileStatus::Done;
        total += n;
        if (total > kMaxWholeFile) return FileStatus::Failed;  // it grew while we read it
        block(std::string_view(buffer.data(), n));
    }
}

FileStatus StreamFileBlocks(const FilePath& path, const std::function<void(std::string_view)>& block) {
    Handle h = OpenFile(path, GENERIC_READ, kShareAll);
    if (!h.valid()) return LastStatus();
    const std::optional<std::uint64_t> size = SizeOf(h.get());
    if (!size) return FileStatus::Failed;
    std::uint64_t left = *size;
    std::vector<char> buffer(kReadBlock);
    while (left > 0) {
        DWORD n = 0;
        const auto asked = static_cast<DWORD>(std::min<std::uint64_t>(left, buffer.size()));
        if (!ReadFile(h.get(), buffer.data(), asked, &n, nullptr)) return LastStatus();
        if (n == 0) break;  // cut short while we read it
        left -= n;
        block(std::string_view(buffer.data(), n));
    }
    return FileStatus::Done;
}

std::optional<char> LastByte(const FilePath& path) {
    Handle h = OpenFile(path, GENERIC_READ, kShareAll);
    if (!h.valid()) return std::nullopt;
    const std::optional<std::uint64_t> size = SizeOf(h.get());
    if (!size || *size == 0) return std::nullopt;
    OVERLAPPED at = At(*size - 1);
    char c = 0;
    DWORD n = 0;
    if (!ReadFile(h.get(), &c, 1, &n, &at) || n != 1) return std::nullopt;
    return c;
}

FileStatus ReplaceFileContent(const FilePath& path, std::string_view bytes) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) return FileStatus::Failed;
    // A file its owner made read-only is not ours to replace.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return FileStatus::Failed;

    FilePath temp;
    Handle h = NewFileBeside(FolderOf(path), path, temp, 0);
    if (!h.valid()) {
        const DWORD error = GetLastError();
        // A folder we may not add to, with a file we may write: rewrite it in place.
        if (exists && error == ERROR_ACCESS_DENIED) return RewriteInPlace(path, bytes);
        return StatusOf(error);
    }
    auto fail = [&](FileStatus s) {
        if (h.valid()) h.Close();
        DeleteFileW(temp.c_str());
        return s;
    };
    if (const FileStatus s = WriteAll(h.get(), bytes, 0); s != FileStatus::Done) return fail(s);
    if (const FileStatus s = Sync(h.get()); s != FileStatus::Done) return fail(s);
    if (!h.Close()) return fail(LastStatus());
    // The new file keeps the old one's attributes (hidden, say).
    if (exists) SetFileAttributesW(temp.c_str(), attributes);
    if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        // Windows refuses to replace a file while anybody has it open, even a
        // reader that shares everything, and calls it "access denied". The
        // folder took our new file and the file is not read-only, so it is
        // in use for a moment, not forbidden.
        return error == ERROR_ACCESS_DENIED && exists ? FileStatus::Busy : StatusOf(error);
    }
    return FileStatus::Done;
}

FileStatus AppendToFile(const FilePath& path, std::string_view bytes) {
    Handle h = OpenFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE);
    if (!h.valid()) return LastStatus();
    const std::optional<std::uint64_t> oldSize = SizeOf(h.get());
    if (!oldSize) return LastStatus();
    FileStatus s = SetSize(h.get(), *oldSize + bytes.size());
    if (s == FileStatus::Done) s = WriteAll(h.get(), bytes, *oldSize);
    if (s == FileStatus::Done) s = Sync(h.get());
    if (s != FileStatus::Done) {
        CutBack(h.get(), *oldSize);
        return s;
    }
    return h.Close() ? FileStatus::Done : LastStatus();
}

FileStatus CopyToNewFile(const FilePath& from, const FilePath& to) {
    Handle in = OpenFile(from, GENERIC_READ, kShareAll);
    if (!in.valid()) return LastStatus();
    FilePath temp;
    Handle out = NewFileBeside(FolderOf(to), to, temp, 0);
    if (!out.valid()) return LastStatus();
    auto fail = [&](FileStatus s) {
        if (out.valid()) out.Close();
        DeleteFileW(temp.c_str());
        return s;
    };
    std::vector<char> buffer(kReadBlock);
    std::uint64_t at = 0;
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr))
            return fail(LastStatus());
        if (n == 0) break;
        if (const FileStatus s = WriteAll(out.get(), std::string_view(buffer.data(), n), at); s != FileStatus::Done)
            return fail(s);
        at += n;
    }
    if (const FileStatus s = Sync(out.get()); s != FileStatus::Done) return fail(s);
    if (!out.Close()) return fail(LastStatus());
    // Without MOVEFILE_REPLACE_EXISTING: whatever stands under the name stays.
    if (!MoveFileExW(temp.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? FileStatus::Failed : StatusOf(error);
    }
    return FileStatus::Done;
}

bool CreateEmptyFile(const FilePath& path) {
    Handle h(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    return h.valid();
}

bool FolderTakesNewFiles(const FilePath& folder) {
    FilePath probe;
    Handle h = NewFileBeside(detail::OrCurrent(folder), FilePath(L"kvadriks-probe"), probe, FILE_FLAG_DELETE_ON_CLOSE);
    return h.valid();
}

bool FileWritable(const FilePath& path) {
    Handle h = OpenFile(path, GENERIC_WRITE, kShareAll);
    // Another program holding it now does not make it ours any less.
    return h.valid() || GetLastError() == ERROR_SHARING_VIOLATION;
}

bool FileReadable(const FilePath& path) {
    Handle h = OpenFile(path, GENERIC_READ, kShareAll);
    return h.valid() || GetLastError() == ERROR_SHARING_VIOLATION;
}

struct FolderLock::Impl {
    explicit Impl(const FilePath& folder)
        : file(CreateFileW((detail::OrCurrent(folder) / L".kvadriks.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                           kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED,
                           nullptr)) {}
    ~Impl() {
        OVERLAPPED at{};
        if (held) UnlockFileEx(file.get(), 0, 1, 0, &at);
    }
    bool TryLock() {
        OVERLAPPED at{};
        return LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
    }
    bool Contended() const { return GetLastError() == ERROR_LOCK_VIOLATION; }
    bool Usable() const { return file.valid() && GetFileType(file.get()) == FILE_TYPE_DISK; }
    Handle file;
    bool held = false;
};

FolderLock::FolderLock(const FilePath& folder) : impl_(std::make_unique<Impl>(folder)) {}

FolderLock::~FolderLock() = default;

FolderLock::State FolderLock::Acquire(int waitMs) { return detail::WaitForLock(*impl_, waitMs); }

void ReportFileErrorsAsFailures() { SetErrorMode(SEM_FAILCRITICALERRORS); }

}  // namespace platform
