#include "platform/osfiles.h"

#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/random.h"

#ifdef _WIN32
#include <share.h>
#include <windows.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace fs = std::filesystem;

namespace platform {

FilePath OsPath(std::string_view path) {
#ifdef _WIN32
    return FilePath(cp1251::ToQString(path).toStdWString());
#else
    // Both separators count, as they do on Windows.
    std::string utf8 = cp1251::ToUtf8(path);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return FilePath(utf8);
#endif
}

FilePath OsName(std::string_view name) {
#ifdef _WIN32
    return FilePath(cp1251::ToQString(name).toStdWString());
#else
    return FilePath(cp1251::ToUtf8(name));
#endif
}

QString QtPath(const FilePath& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

std::optional<Text> NameInCp1251(const FilePath& name) {
#ifdef _WIN32
    const QString q = QString::fromStdWString(name.wstring());
#else
    const std::string native = name.string();
    const QString q = QFile::decodeName(QByteArray::fromStdString(native));
    if (QFile::encodeName(q).toStdString() != native) return std::nullopt;  // not valid UTF-8
#endif
    Text text = cp1251::FromQString(q);
    if (cp1251::ToQString(text) != q) return std::nullopt;  // Windows-1251 cannot spell it
    return text;
}

namespace {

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
    fs::directory_iterator it(folder.empty() ? FilePath(".") : folder, ec);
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

FileStatus StatusOfLastError() {
    switch (GetLastError()) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DELETE_PENDING: return FileStatus::Busy;
    default: return FileStatus::Failed;
    }
}

}  // namespace

FileStatus ReadFileBlocks(const FilePath& path, const std::function<void(std::string_view)>& block) {
    std::FILE* f = _wfsopen(path.c_str(), L"rb", _SH_DENYNO);
    if (!f) return StatusOfLastError();
    std::vector<char> buffer(kReadBlock);
    std::uint64_t total = 0;
    FileStatus status = FileStatus::Done;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
        if (n == 0) {
            if (std::ferror(f)) status = FileStatus::Failed;
            break;
        }
        total += n;
        if (total > kMaxWholeFile) {
            status = FileStatus::Failed;
            break;
        }
        block(std::string_view(buffer.data(), n));
    }
    std::fclose(f);
    return status;
}

std::optional<char> LastByte(const FilePath& path) {
    QFile file(QtPath(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || !file.seek(file.size() - 1)) return std::nullopt;
    char c = 0;
    if (!file.getChar(&c)) return std::nullopt;
    return c;
}

FileStatus ReplaceFileContent(const FilePath& path, std::string_view bytes) {
    QSaveFile file(QtPath(path));
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return StatusOfLastError();
    for (std::size_t at = 0; at < bytes.size(); at += kReadBlock) {
        const std::size_t n = std::min(kReadBlock, bytes.size() - at);
        if (file.write(bytes.data() + at, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            file.cancelWriting();
            return FileStatus::Failed;
        }
    }
    return file.commit() ? FileStatus::Done : FileStatus::Failed;
}

FileStatus AppendToFile(const FilePath& path, std::string_view bytes) {
    QFile file(QtPath(path));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return StatusOfLastError();
    const qint64 old = file.size();
    if (!file.seek(old) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                               static_cast<qint64>(bytes.size())) {
        file.resize(old);
        return FileStatus::Failed;
    }
    return file.flush() ? FileStatus::Done : FileStatus::Failed;
}

bool CreateEmptyFile(const FilePath& path) {
    if (EntryExists(path)) return false;
    QFile file(QtPath(path));
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool FolderTakesNewFiles(const FilePath& folder) {
    QFile probe(QtPath(folder / L".kvadriks-probe"));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    probe.remove();
    return true;
}

bool FileWritable(const FilePath& path) {
    QFile file(QtPath(path));
    return file.open(QIODevice::ReadWrite);
}

// Windows cannot lock a folder: a lock file beside the files stands in,
// and QLockFile takes over one whose process has died.
struct FolderLock::Impl {
    explicit Impl(const FilePath& folder) : lock(QtPath(folder / L".kvadriks.lock")) {}
    State Acquire(int waitMs) {
        if (lock.tryLock(std::chrono::milliseconds(waitMs < 0 ? -1 : waitMs))) return State::Held;
        return lock.error() == QLockFile::LockFailedError ? State::Busy : State::Unavailable;
    }
    QLockFile lock;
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

    const FilePath folder = path.has_parent_path() ? path.parent_path() : FilePath(".");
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
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(StatusOf(errno));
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
    std::string probe = ((folder.empty() ? FilePath(".") : folder) / ".kvadriks-probe.XXXXXX").string();
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool FileWritable(const FilePath& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

// flock() on the folder itself: there is no lock file that a link, a folder
// or a dead process could leave in the way.
struct FolderLock::Impl {
    explicit Impl(const FilePath& folder)
        : fd(::open((folder.empty() ? FilePath(".") : folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Impl() {
        if (held) ::flock(fd.get(), LOCK_UN);
    }
    State Acquire(int waitMs) {
        if (!fd.valid()) return State::Unavailable;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
        int pause = 1;
        for (;;) {
            if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
                held = true;
                return State::Held;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) return State::Unavailable;
            if (waitMs >= 0 && std::chrono::steady_clock::now() >= deadline) return State::Busy;
            SleepMs(pause);
            pause = std::min(pause * 2, 8);
        }
    }
    Fd fd;
    bool held = false;
};

#endif

FolderLock::FolderLock(const FilePath& folder) : impl_(std::make_unique<Impl>(folder)) {}

FolderLock::~FolderLock() = default;

FolderLock::State FolderLock::Acquire(int waitMs) { return impl_->Acquire(waitMs); }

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

void SetFailCriticalErrors() {
#ifdef _WIN32
    SetErrorMode(SEM_FAILCRITICALERRORS);
#endif
}

}  // namespace platform
