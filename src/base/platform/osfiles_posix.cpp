// The file layer on POSIX systems. Where it is Linux and not POSIX it says
// so: /proc/self/exe for the program's own path, O_TMPFILE and
// /proc/self/fd for a file that gets its name only when whole, renameat2.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "platform/osfiles.h"
#include "platform/osfiles_p.h"

namespace fs = std::filesystem;

namespace platform {

FilePath OsPath(std::string_view path) {
    // Both separators count, as they do on Windows.
    std::string utf8 = cp1251::ToUtf8(path);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return FilePath(utf8);
}

FilePath OsName(std::string_view name) { return FilePath(cp1251::ToUtf8(name)); }

std::optional<Text> NameInCp1251(const FilePath& name) { return cp1251::FromUtf8Exact(name.native()); }

std::uint32_t detail::AttributesOf(const fs::directory_entry& entry, const Text& name) {
    std::error_code ec;
    const fs::file_status st = fs::status(entry.path(), ec);  // follows links
    if (ec || st.type() == fs::file_type::not_found) return kAttrReparsePoint;  // a dangling link
    const std::uint32_t hidden = !name.empty() && name[0] == '.' ? kAttrHidden : 0;
    if (st.type() == fs::file_type::directory) return kAttrDirectory | hidden;
    if (st.type() != fs::file_type::regular) return kAttrDevice;
    const std::uint32_t readOnly = ::access(entry.path().c_str(), W_OK) == 0 ? 0 : kAttrReadOnly;
    return kAttrArchive | readOnly | hidden;
}

// Linux: the kernel names the program's file; a path longer than it can
// name (a folder deeper than 4,096 bytes) fails, and then nothing is known.
FilePath ProgramFile() {
    std::error_code ec;
    FilePath exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? FilePath() : exe;
}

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
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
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

// A regular file opened without blocking on a pipe or a device that stands
// under its name: the open file and its size, or why not.
struct RegularFile {
    Fd fd;
    off_t size = 0;
    FileStatus status = FileStatus::Failed;
};

RegularFile OpenRegularFile(const FilePath& path, int access) {
    RegularFile file{Fd(::open(path.c_str(), access | O_CLOEXEC | O_NONBLOCK))};
    if (!file.fd.valid()) {
        file.status = StatusOf(errno);
        return file;
    }
    struct stat st {};
    if (::fstat(file.fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return file;
    file.size = st.st_size;
    file.status = FileStatus::Done;
    return file;
}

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

// Every file a save or a copy writes before it takes the target's name is
// ".name.new<pid>-...", so that what a killed process left can be told from
// what a living one is still writing.
std::string WorkNamePrefix(const FilePath& target) { return "." + target.filename().string() + ".new"; }

std::string WorkName(const FilePath& folder, const FilePath& target, std::string_view tail) {
    return (folder / (WorkNamePrefix(target) + std::to_string(::getpid()) + "-")).string() + std::string(tail);
}

// Removes the work files of earlier saves of the target whose process is
// gone (killed between naming its file and the rename). A process that
// still runs, or one we may not ask about, keeps its file.
void SweepLeftWorkFiles(const FilePath& folder, const FilePath& target) {
    const std::string prefix = WorkNamePrefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::size_t dash = name.find('-', prefix.size());
        if (dash == std::string::npos || dash == prefix.size() || dash - prefix.size() > 9) continue;
        const std::string digits = name.substr(prefix.size(), dash - prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = static_cast<pid_t>(std::stol(digits));
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(it->path().c_str());
    }
}

// A new file in the folder for what will become the target: nameless where
// the file system has nameless files (O_TMPFILE, Linux), else a hidden one
// whose name goes to temp (left empty for a nameless one). Invalid, with
// errno set, when the folder takes neither.
Fd NewFileFor(const FilePath& folder, const FilePath& target, std::string& temp) {
    temp.clear();
    Fd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd.valid() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    temp = WorkName(folder, target, "XXXXXX");
    return Fd(::mkostemp(temp.data(), O_CLOEXEC));
}

FileStatus RewriteInPlace(const FilePath& path, std::string_view bytes) {
    RegularFile file = OpenRegularFile(path, O_RDWR);
    if (file.status != FileStatus::Done) return file.status;
    Fd& fd = file.fd;
    const off_t oldSize = file.size;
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
    RegularFile file = OpenRegularFile(path, O_RDONLY);
    if (file.status != FileStatus::Done) return file.status;
    const Fd& fd = file.fd;
    if (static_cast<std::uint64_t>(file.size) > kMaxWholeFile) return FileStatus::Failed;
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

FileStatus StreamFileBlocks(const FilePath& path, const std::function<void(std::string_view)>& block) {
    RegularFile file = OpenRegularFile(path, O_RDONLY);
    if (file.status != FileStatus::Done) return file.status;
    const Fd& fd = file.fd;
    std::uint64_t left = static_cast<std::uint64_t>(file.size);
    std::vector<char> buffer(kReadBlock);
    while (left > 0) {
        const auto asked = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        const ssize_t n = ::read(fd.get(), buffer.data(), asked);
        if (n < 0) {
            if (errno == EINTR) continue;
            return StatusOf(errno);
        }
        if (n == 0) break;  // cut short while we read it
        left -= static_cast<std::uint64_t>(n);
        block(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    return FileStatus::Done;
}

std::optional<char> LastByte(const FilePath& path) {
    const RegularFile file = OpenRegularFile(path, O_RDONLY);
    if (file.status != FileStatus::Done || file.size == 0) return std::nullopt;
    char c = 0;
    if (::pread(file.fd.get(), &c, 1, file.size - 1) != 1) return std::nullopt;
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
    std::string temp;
    Fd fd = NewFileFor(folder, path, temp);
    if (!fd.valid()) {
        // A folder we may not add to, with a file we may write: rewrite it in place.
        if (exists && (errno == EACCES || errno == EPERM)) return RewriteInPlace(path, bytes);
        return StatusOf(errno);
    }
    const bool nameless = temp.empty();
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
            temp = WorkName(folder, path, "n" + std::to_string(n));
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
    SweepLeftWorkFiles(folder, path);
    return FileStatus::Done;
}

// Linux: O_TMPFILE and /proc/self/fd give the copy its name only when it is
// whole; renameat2 with RENAME_NOREPLACE where the file system has no
// nameless files.
FileStatus CopyToNewFile(const FilePath& from, const FilePath& to) {
    RegularFile source = OpenRegularFile(from, O_RDONLY);
    if (source.status != FileStatus::Done) return source.status;
    const Fd& in = source.fd;

    const FilePath folder = FolderOf(to);
    std::string temp;
    Fd out = NewFileFor(folder, to, temp);
    if (!out.valid()) return StatusOf(errno);
    const bool nameless = temp.empty();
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
    RegularFile file = OpenRegularFile(path, O_WRONLY);
    if (file.status != FileStatus::Done) return file.status;
    Fd& fd = file.fd;
    const off_t oldSize = file.size;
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

// Asks with the very call a save makes its new file with: a nameless file
// leaves nothing to see, and nothing behind when the program is killed.
bool FolderTakesNewFiles(const FilePath& folder) {
    std::string temp;
    const Fd fd = NewFileFor(detail::OrCurrent(folder), FilePath("kvadriks-probe"), temp);
    if (!temp.empty()) ::unlink(temp.c_str());
    return fd.valid();
}

bool FileWritable(const FilePath& path) { return OpenRegularFile(path, O_WRONLY).status == FileStatus::Done; }

bool FileReadable(const FilePath& path) { return OpenRegularFile(path, O_RDONLY).status == FileStatus::Done; }

// flock() on the folder itself: there is no lock file that a link, a folder
// or a dead process could leave in the way.
struct FolderLock::Impl {
    explicit Impl(const FilePath& folder)
        : fd(::open(detail::OrCurrent(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Impl() {
        if (held) ::flock(fd.get(), LOCK_UN);
    }
    bool TryLock() { return ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0; }
    bool Contended() const { return errno == EWOULDBLOCK || errno == EINTR; }
    bool Usable() const { return fd.valid(); }
    Fd fd;
    bool held = false;
};


FolderLock::FolderLock(const FilePath& folder) : impl_(std::make_unique<Impl>(folder)) {}

FolderLock::~FolderLock() = default;

FolderLock::State FolderLock::Acquire(int waitMs) { return detail::WaitForLock(*impl_, waitMs); }

void ReportFileErrorsAsFailures() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform
