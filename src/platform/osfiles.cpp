#include "platform/osfiles.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/random.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#endif

namespace fs = std::filesystem;

namespace platform {

FilePath OsPath(std::string_view path) {
#ifdef _WIN32
    return FilePath(cp1251::ToWide(path));
#else
    // Both separators count, as they do on Windows.
    std::string utf8 = cp1251::ToUtf8(path);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return FilePath(utf8);
#endif
}

FilePath OsName(std::string_view name) {
#ifdef _WIN32
    return FilePath(cp1251::ToWide(name));
#else
    return FilePath(cp1251::ToUtf8(name));
#endif
}

std::optional<Text> NameInCp1251(const FilePath& name) {
#ifdef _WIN32
    return cp1251::FromWideExact(name.native());
#else
    return cp1251::FromUtf8Exact(name.native());
#endif
}

namespace {

// An empty folder is the current one.
FilePath OrCurrent(const FilePath& folder) { return folder.empty() ? FilePath(".") : folder; }

#ifdef _WIN32
std::uint32_t AttributesOf(const fs::directory_entry& entry, const Text&) {
    const DWORD attrs = GetFileAttributesW(entry.path().c_str());
    return attrs == INVALID_FILE_ATTRIBUTES ? kAttrReparsePoint : attrs;
}
#else
std::uint32_t AttributesOf(const fs::directory_entry& entry, const Text& name) {
    std::error_code ec;
    const fs::file_status st = fs::status(entry.path(), ec);  // follows links
    if (ec || st.type() == fs::file_type::not_found) return kAttrReparsePoint;  // a dangling link
    const std::uint32_t hidden = !name.empty() && name[0] == '.' ? kAttrHidden : 0;
    if (st.type() == fs::file_type::directory) return kAttrDirectory | hidden;
    if (st.type() != fs::file_type::regular) return kAttrDevice;
    const std::uint32_t readOnly = ::access(entry.path().c_str(), W_OK) == 0 ? 0 : kAttrReadOnly;
    return kAttrArchive | readOnly | hidden;
}
#endif

}  // namespace

std::optional<std::vector<FolderEntry>> ListFolder(const FilePath& folder) {
    std::error_code ec;
    fs::directory_iterator it(OrCurrent(folder), ec);
    if (ec) return std::nullopt;
    std::vector<FolderEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::nullopt;
        const FilePath native = it->path().filename();
        std::optional<Text> name = NameInCp1251(native);
        if (!name) continue;
        const std::uint32_t attributes = AttributesOf(*it, *name);
        entries.push_back({std::move(*name), native, attributes});
    }
    return entries;
}

FilePath FolderOf(const FilePath& path) { return OrCurrent(path.parent_path()); }

bool SetCurrentFolder(const FilePath& folder) {
    std::error_code ec;
    fs::current_path(folder, ec);
    return !ec;
}

FilePath ProgramFile() {
#ifdef _WIN32
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return FilePath(buffer);
#else
    std::error_code ec;
    FilePath exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? FilePath() : exe;
#endif
}

bool EntryExists(const FilePath& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

FilePath ResolveLinks(const FilePath& path) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    FilePath target = fs::canonical(path, ec);
    return ec ? path : target;
}

std::optional<std::uint64_t> FileSize(const FilePath& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

#ifdef _WIN32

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

// ".name.new<process>-<n>" beside the file, made new; the name is tried
// again while another one stands there.
Handle NewFileBeside(const FilePath& folder, const FilePath& path, FilePath& temp, DWORD flags) {
    for (int n = 0; n < 100; ++n) {
        temp = folder / (L"." + path.filename().wstring() + L".new" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                         std::to_wstring(n));
        Handle h(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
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
        if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) return fail(LastStatus());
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
    Handle h = NewFileBeside(OrCurrent(folder), FilePath(L"kvadriks-probe"), probe,
                             FILE_FLAG_DELETE_ON_CLOSE);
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
        : file(CreateFileW((OrCurrent(folder) / L".kvadriks.lock").c_str(),
                           GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr)) {}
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

#else  // POSIX

namespace {

FileStatus StatusOf(int err) {
    switch (err) {
    case EINTR:
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
    case EMFILE:
    case ENFILE:
    case ENOMEM: return FileStatus::Busy;
    default: return FileStatus::Failed;
    }
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failure to close can be seen.
    bool Close() {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Back to the old length after a failed write; if even that fails there is
// nothing left to try.
void CutBack(int fd, off_t size) {
    if (::ftruncate(fd, size) != 0) return;
}

// Writes every byte from the offset on, in pieces of one block.
FileStatus WriteAll(int fd, std::string_view bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t n = std::min(kReadBlock, bytes.size() - done);
        const ssize_t w = ::pwrite(fd, bytes.data() + done, n, offset + static_cast<off_t>(done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return StatusOf(errno);
        }
        done += static_cast<std::size_t>(w);
    }
    return FileStatus::Done;
}

FileStatus Sync(int fd) {
    while (::fsync(fd) != 0)
        if (errno != EINTR) return errno == EINVAL || errno == EROFS ? FileStatus::Done : StatusOf(errno);
    return FileStatus::Done;
}

// Makes room for the file's new size before anything is overwritten, so
// that a full disk shows before the old content is touched.
FileStatus Reserve(int fd, off_t from, off_t length) {
    const int r = ::posix_fallocate(fd, from, length);
    if (r == 0 || r == EOPNOTSUPP || r == EINVAL) return FileStatus::Done;  // a file system that cannot reserve
    return StatusOf(r);
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// ".name" plus the suffix, in the folder.
std::string HiddenBeside(const FilePath& folder, const FilePath& path, std::string_view suffix) {
    std::string name = ".";
    name += path.filename().string();
    name += suffix;
    return (folder / name).string();
}

FileStatus RewriteInPlace(const FilePath& path, std::string_view bytes) {
    Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return StatusOf(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileStatus::Failed;
    const off_t oldSize = st.st_size;
    const auto newSize = static_cast<off_t>(bytes.size());
    if (newSize > oldSize) {
        if (const FileStatus s = Reserve(fd.get(), 0, newSize); s != FileStatus::Done) {
            CutBack(fd.get(), oldSize);
            return s;
        }
    }
    if (const FileStatus s = WriteAll(fd.get(), bytes, 0); s != FileStatus::Done) {
        if (newSize > oldSize) CutBack(fd.get(), oldSize);
        return s;
    }
    if (newSize < oldSize && ::ftruncate(fd.get(), newSize) != 0) return StatusOf(errno);
    if (const FileStatus s = Sync(fd.get()); s != FileStatus::Done) return s;
    return fd.Close() ? FileStatus::Done : StatusOf(errno);
}

}  // namespace

FileStatus ReadFileBlocks(const FilePath& path, const std::function<void(std::string_view)>& block) {
    // Non-blocking, so that a pipe put under the name cannot hang the reader.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return StatusOf(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileStatus::Failed;
    if (static_cast<std::uint64_t>(st.st_size) > kMaxWholeFile) return FileStatus::Failed;
    std::vector<char> buffer(kReadBlock);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return StatusOf(errno);
        }
        if (n == 0) return FileStatus::Done;
        total += static_cast<std::uint64_t>(n);
        if (total > kMaxWholeFile) return FileStatus::Failed;  // it grew while we read it
        block(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
}

std::optional<char> LastByte(const FilePath& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return std::nullopt;
    char c = 0;
    if (::pread(fd.get(), &c, 1, st.st_size - 1) != 1) return std::nullopt;
    return c;
}

FileStatus ReplaceFileContent(const FilePath& path, std::string_view bytes) {
    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode)) return FileStatus::Failed;
    // A file its owner made read-only is not ours to replace.
    if (exists && ::access(path.c_str(), W_OK) != 0) return StatusOf(errno);

    const FilePath folder = FolderOf(path);
    const mode_t mode = exists ? (target.st_mode & 07777) : NewFileMode();
    // A nameless file first: a save cut short by a crash leaves nothing behind.
    Fd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    const int openError = errno;
    const bool nameless = fd.valid();
    std::string temp = HiddenBeside(folder, path, ".XXXXXX");
    if (!nameless) {
        if (exists && (openError == EACCES || openError == EPERM)) return RewriteInPlace(path, bytes);
        errno = openError;
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) fd = Fd(::mkostemp(temp.data(), O_CLOEXEC));
        if (!fd.valid()) {
            // A folder we may not add to, with a file we may write: rewrite it in place.
            if (exists && (errno == EACCES || errno == EPERM)) return RewriteInPlace(path, bytes);
            return StatusOf(errno);
        }
    }
    bool named = !nameless;
    auto fail = [&](FileStatus s) {
        if (named) ::unlink(temp.c_str());
        return s;
    };
    (void)::fchmod(fd.get(), mode);
    if (const FileStatus s = WriteAll(fd.get(), bytes, 0); s != FileStatus::Done) return fail(s);
    if (const FileStatus s = Sync(fd.get()); s != FileStatus::Done) return fail(s);
    if (nameless) {
        // Only a whole file gets a name, and only for the moment of the rename.
        const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
        for (int n = 0;; ++n) {
            temp = HiddenBeside(folder, path, ".new" + std::to_string(::getpid()) + "-" + std::to_string(n));
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            if (errno != EEXIST || n > 100) return StatusOf(errno);
        }
        named = true;
    }
    if (!fd.Close()) return fail(StatusOf(errno));
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        fail(FileStatus::Failed);
        // A folder that lets us add a file but not replace this one (a
        // sticky folder shared with the file's owner): the file itself may
        // still be ours to write.
        if (exists && (renameError == EPERM || renameError == EACCES)) return RewriteInPlace(path, bytes);
        return StatusOf(renameError);
    }
    return FileStatus::Done;
}

// Linux: O_TMPFILE and /proc/self/fd give the copy its name only when it is
// whole; renameat2 with RENAME_NOREPLACE where the file system has no
// nameless files.
FileStatus CopyToNewFile(const FilePath& from, const FilePath& to) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.valid()) return StatusOf(errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileStatus::Failed;

    const FilePath folder = FolderOf(to);
    Fd out(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    const bool nameless = out.valid();
    std::string temp = HiddenBeside(folder, to, ".XXXXXX");
    if (!nameless) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return StatusOf(errno);
        out = Fd(::mkostemp(temp.data(), O_CLOEXEC));
        if (!out.valid()) return StatusOf(errno);
    }
    auto fail = [&](FileStatus s) {
        if (!nameless) ::unlink(temp.c_str());
        return s;
    };
    (void)::fchmod(out.get(), NewFileMode());
    std::vector<char> buffer(kReadBlock);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(StatusOf(errno));
        }
        if (n == 0) break;
        const std::string_view block(buffer.data(), static_cast<std::size_t>(n));
        if (const FileStatus s = WriteAll(out.get(), block, at); s != FileStatus::Done) return fail(s);
        at += n;
    }
    if (const FileStatus s = Sync(out.get()); s != FileStatus::Done) return fail(s);
    if (nameless) {
        // linkat never replaces: EEXIST when something stands there.
        const std::string self = "/proc/self/fd/" + std::to_string(out.get());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) return StatusOf(errno);
        return out.Close() ? FileStatus::Done : StatusOf(errno);
    }
    if (!out.Close()) return fail(StatusOf(errno));
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return fail(StatusOf(errno));
    return FileStatus::Done;
}

FileStatus AppendToFile(const FilePath& path, std::string_view bytes) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return StatusOf(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileStatus::Failed;
    const off_t oldSize = st.st_size;
    FileStatus s = Reserve(fd.get(), oldSize, static_cast<off_t>(bytes.size()));
    if (s == FileStatus::Done) s = WriteAll(fd.get(), bytes, oldSize);
    if (s == FileStatus::Done) s = Sync(fd.get());
    if (s != FileStatus::Done) {
        CutBack(fd.get(), oldSize);
        return s;
    }
    return fd.Close() ? FileStatus::Done : StatusOf(errno);
}

bool CreateEmptyFile(const FilePath& path) {
    // O_EXCL: a link under the name, even a dangling one, is never followed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool FolderTakesNewFiles(const FilePath& folder) {
    std::string probe = (OrCurrent(folder) / ".kvadriks-probe.XXXXXX").string();
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

namespace {

bool OpensAsRegularFile(const FilePath& path, int flags) {
    const Fd fd(::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    return fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool FileWritable(const FilePath& path) { return OpensAsRegularFile(path, O_WRONLY); }

bool FileReadable(const FilePath& path) { return OpensAsRegularFile(path, O_RDONLY); }

// flock() on the folder itself: there is no lock file that a link, a folder
// or a dead process could leave in the way.
struct FolderLock::Impl {
    explicit Impl(const FilePath& folder)
        : fd(::open(OrCurrent(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Impl() {
        if (held) ::flock(fd.get(), LOCK_UN);
    }
    bool TryLock() { return ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0; }
    bool Contended() const { return errno == EWOULDBLOCK || errno == EINTR; }
    bool Usable() const { return fd.valid(); }
    Fd fd;
    bool held = false;
};

#endif

FolderLock::FolderLock(const FilePath& folder) : impl_(std::make_unique<Impl>(folder)) {}

FolderLock::~FolderLock() = default;

FolderLock::State FolderLock::Acquire(int waitMs) {
    if (!impl_->Usable()) return State::Unavailable;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    int pause = 1;
    for (;;) {
        if (impl_->TryLock()) {
            impl_->held = true;
            return State::Held;
        }
        if (!impl_->Contended()) return State::Unavailable;
        if (waitMs >= 0 && std::chrono::steady_clock::now() >= deadline) return State::Busy;
        SleepMs(pause);
        pause = std::min(pause * 2, 8);
    }
}

FileStatus RetryFileCall(const std::function<FileStatus()>& attempt) {
    for (int i = 0; i < kFileAttempts; ++i) {
        const FileStatus s = attempt();
        if (s != FileStatus::Busy) return s;
        SleepMs(ProgramRandom().Below(10));
    }
    return FileStatus::Busy;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ReportFileErrorsAsFailures() {
#ifdef _WIN32
    SetErrorMode(SEM_FAILCRITICALERRORS);
#else
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace platform
