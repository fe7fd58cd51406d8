// The file layer on POSIX systems. Where it is Linux and not POSIX it says
// so: /proc/self/exe for the program's own path, O_TMPFILE and
// /proc/self/fd for a file that gets its name only when whole, renameat2,
// O_PATH for a path followed one part at a time.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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
    const fs::file_status st = fs::status(entry.path(), ec);                    // follows links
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
    explicit Fd(int fd = -1) : fd_(fd) {}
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

// ---- Reaching a file without anybody else's links --------------------------
//
// A path is followed one part at a time from a folder held open, so that
// what was checked is what is used: every link on the way is opened itself,
// its owner asked, and only then read. The file at the end is then opened
// in the folder reached, never through a link (O_NOFOLLOW): a link put
// under its name after the check makes the call fail instead of being
// followed.

// The player's own links, and the system's (root's in a folder of root's),
// are followed. A link made by anybody else, in a shared folder or in a
// home another user can write to, could point the game's writes at a file
// of the player's or at a system file the game's user may write.
bool TrustedLink(const struct stat& link, const struct stat& folder) {
    return link.st_uid == ::geteuid() || (link.st_uid == 0 && folder.st_uid == 0);
}

// The folder that holds the place and the place's name in it; an empty name
// when the path names the folder itself ("/", ".").
struct Place {
    Fd folder;
    std::string name;
    FilePath path;  // the path as followed, every trusted link replaced by its target
};

void PushParts(std::deque<std::string>& parts, std::string_view path) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at) found.emplace_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    parts.insert(parts.begin(), found.begin(), found.end());
}

Fd OpenRoot(bool absolute) { return Fd(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC)); }

// Nothing, with errno set, when the path cannot be followed: EACCES for a
// link nobody trusted may follow, ELOOP for too many links.
std::optional<Place> Reach(const FilePath& path) {
    constexpr int kMostLinks = 40;  // as the kernel allows
    const std::string& text = path.native();
    if (text.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    Place place{OpenRoot(text.front() == '/'), {}, text.front() == '/' ? FilePath("/") : FilePath()};
    if (!place.folder.valid()) return std::nullopt;
    std::deque<std::string> parts;
    PushParts(parts, text);
    int links = 0;
    while (!parts.empty()) {
        std::string part = std::move(parts.front());
        parts.pop_front();
        if (part == ".") continue;
        const bool last = parts.empty();
        Fd entry(::openat(place.folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry.valid()) {
            if (last && errno == ENOENT) {
                place.name = std::move(part);
                place.path /= place.name;
                return place;
            }
            return std::nullopt;
        }
        struct stat st {};
        if (::fstat(entry.get(), &st) != 0) return std::nullopt;
        if (S_ISLNK(st.st_mode)) {
            struct stat holder {};
            if (::fstat(place.folder.get(), &holder) != 0) return std::nullopt;
            if (!TrustedLink(st, holder)) {
                errno = EACCES;
                return std::nullopt;
            }
            if (++links > kMostLinks) {
                errno = ELOOP;
                return std::nullopt;
            }
            std::string target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(entry.get(), "", target.data(), target.size());
            if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
                if (n >= 0) errno = ENAMETOOLONG;
                return std::nullopt;
            }
            target.resize(static_cast<std::size_t>(n));
            if (target.front() == '/') {
                place.folder = OpenRoot(true);
                place.path = "/";
                if (!place.folder.valid()) return std::nullopt;
            }
            PushParts(parts, target);
            if (parts.empty()) return place;  // the link names its own folder
            continue;
        }
        if (last) {
            place.name = std::move(part);
            place.path /= place.name;
            return place;
        }
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return std::nullopt;
        }
        place.folder = std::move(entry);
        if (part == ".." && place.path.has_filename() && place.path.filename() != "..")
            place.path = place.path.parent_path();
        else
            place.path /= part;
    }
    return place;
}

// The name of a place, for the *at calls: the folder itself when it has none.
const char* NameIn(const Place& place) { return place.name.empty() ? "." : place.name.c_str(); }

// The folder the path names, opened for the given use.
Fd OpenFolder(const FilePath& path, int flags) {
    const std::optional<Place> place = Reach(path);
    if (!place) return Fd();
    return Fd(::openat(place->folder.get(), NameIn(*place), flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A regular file opened without blocking on a pipe or a device that stands
// under its name: the open file and its size, or why not.
struct RegularFile {
    Fd fd;
    off_t size = 0;
    FileStatus status = FileStatus::Failed;
};

RegularFile OpenRegularFile(const Place& place, int access) {
    RegularFile file{Fd(::openat(place.folder.get(), NameIn(place), access | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK))};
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

RegularFile OpenRegularFile(const FilePath& path, int access) {
    const std::optional<Place> place = Reach(path);
    if (!place) return RegularFile{Fd(), 0, StatusOf(errno)};
    return OpenRegularFile(*place, access);
}

// ---- Writing ---------------------------------------------------------------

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
// ".name.new<pid>-<random>", so that what a killed process left can be told
// from what a living one is still writing, and so that nobody can know the
// name beforehand and put something in its way.
std::string WorkNamePrefix(std::string_view target) { return "." + std::string(target) + ".new"; }

std::string WorkName(std::string_view target) {
    return WorkNamePrefix(target) + std::to_string(::getpid()) + "-" + detail::UnguessableTail();
}

// How often a fresh work name is tried when one is taken: with names nobody
// can guess, a second try is already a rarity.
constexpr int kWorkNameTries = 100;

// Removes the work files of earlier saves of the target whose process is
// gone (killed between naming its file and the rename). A process that
// still runs, or one we may not ask about, keeps its file.
void SweepLeftWorkFiles(const Place& place) {
    const std::string prefix = WorkNamePrefix(place.name);
    const int listing = ::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::size_t dash = name.find('-', prefix.size());
        if (dash == std::string::npos || dash == prefix.size() || dash - prefix.size() > 9) continue;
        const std::string digits = name.substr(prefix.size(), dash - prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = static_cast<pid_t>(std::stol(digits));
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(place.folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(place.folder.get(), name.c_str(), 0);
    }
    ::closedir(dir);
}

// The answers of a file system that has no nameless files.
bool NoNamelessFiles(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOSYS || err == EPERM;
}

// A new file in the folder for what will become the target: nameless where
// the file system has nameless files (O_TMPFILE, Linux), else one under a
// work name, which goes to temp (left empty for a nameless one). Invalid,
// with errno set, when the folder takes neither.
Fd NewFileFor(const Place& place, std::string& temp) {
    temp.clear();
    Fd fd(::openat(place.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd.valid() || !NoNamelessFiles(errno)) return fd;
    for (int i = 0; i < kWorkNameTries; ++i) {
        std::string name = WorkName(place.name);
        fd = Fd(::openat(place.folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.valid()) {
            temp = std::move(name);
            return fd;
        }
        if (errno != EEXIST) return fd;
    }
    return fd;
}

// Gives a nameless file a work name in its folder, for the moment of a
// rename. False, with errno set, when no name could be had.
bool NameWorkFile(const Fd& fd, const Place& place, std::string& temp) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    for (int i = 0; i < kWorkNameTries; ++i) {
        temp = WorkName(place.name);
        if (::linkat(AT_FDCWD, self.c_str(), place.folder.get(), temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) break;
    }
    temp.clear();
    return false;
}

// Puts the work file under the name only where nothing stands there yet.
// renameat2 does it in one step; a file system without RENAME_NOREPLACE
// (FUSE file systems such as bindfs, some network homes) gets a hard link,
// which never replaces either, and the work name is removed after it. Where
// even links are refused, the name is first claimed empty (O_EXCL) and the
// work file renamed over the claim, which is ours. EEXIST: someone was first.
int PutUnderNewName(const Place& place, const std::string& temp) {
    const int dir = place.folder.get();
    const char* name = place.name.c_str();
    if (::renameat2(dir, temp.c_str(), dir, name, RENAME_NOREPLACE) == 0) return 0;
    const auto unsupported = [](int err) {
        return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EPERM;
    };
    if (!unsupported(errno)) return errno;
    if (::linkat(dir, temp.c_str(), dir, name, 0) == 0) {
        ::unlinkat(dir, temp.c_str(), 0);
        return 0;
    }
    if (!unsupported(errno)) return errno;
    const int claim = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0) return errno;
    ::close(claim);
    if (::renameat(dir, temp.c_str(), dir, name) == 0) return 0;
    const int err = errno;
    ::unlinkat(dir, name, 0);
    return err;
}

FileStatus RewriteInPlace(const Place& place, std::string_view bytes) {
    RegularFile file = OpenRegularFile(place, O_RDWR);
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

// Each folder of the path in turn, from the top, reached as every file is,
// and made where it is missing.
bool MakeFolders(const FilePath& folder) {
    FilePath prefix;
    for (const FilePath& part : folder) {
        prefix /= part;
        const std::optional<Place> place = Reach(prefix);
        if (!place) return false;
        if (place->name.empty()) continue;
        const Fd there(::openat(place->folder.get(), NameIn(*place), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (there.valid()) continue;
        if (errno != ENOENT) return false;
        if (::mkdirat(place->folder.get(), NameIn(*place), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

FilePath ResolveLinks(const FilePath& path) {
    const std::optional<Place> place = Reach(path);
    return place ? place->path : path;
}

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
    const std::optional<Place> place = Reach(path);
    if (!place) return StatusOf(errno);
    if (place->name.empty()) return FileStatus::Failed;
    const int dir = place->folder.get();
    const char* name = place->name.c_str();
    struct stat target {};
    const bool exists = ::fstatat(dir, name, &target, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(target.st_mode)) return FileStatus::Failed;
    // A file its owner made read-only is not ours to replace.
    if (exists && ::faccessat(dir, name, W_OK, 0) != 0) return StatusOf(errno);

    const mode_t mode = exists ? (target.st_mode & 07777) : NewFileMode();
    // A nameless file first: a save cut short by a crash leaves nothing behind.
    std::string temp;
    Fd fd = NewFileFor(*place, temp);
    if (!fd.valid()) {
        // A folder we may not add to, with a file we may write: rewrite it in place.
        if (exists && (errno == EACCES || errno == EPERM)) return RewriteInPlace(*place, bytes);
        return StatusOf(errno);
    }
    auto fail = [&](FileStatus s) {
        if (!temp.empty()) ::unlinkat(dir, temp.c_str(), 0);
        return s;
    };
    (void)::fchmod(fd.get(), mode);
    if (const FileStatus s = WriteAll(fd.get(), bytes, 0); s != FileStatus::Done) return fail(s);
    if (const FileStatus s = Sync(fd.get()); s != FileStatus::Done) return fail(s);
    // Only a whole file gets a name, and only for the moment of the rename.
    if (temp.empty() && !NameWorkFile(fd, *place, temp)) return StatusOf(errno);
    if (!fd.Close()) return fail(StatusOf(errno));
    if (::renameat(dir, temp.c_str(), dir, name) != 0) {
        const int renameError = errno;
        fail(FileStatus::Failed);
        // A folder that lets us add a file but not replace this one (a
        // sticky folder shared with the file's owner): the file itself may
        // still be ours to write.
        if (exists && (renameError == EPERM || renameError == EACCES)) return RewriteInPlace(*place, bytes);
        return StatusOf(renameError);
    }
    SweepLeftWorkFiles(*place);
    return FileStatus::Done;
}

// Linux: O_TMPFILE and /proc/self/fd give the copy its name only when it is
// whole; where the file system has no nameless files, a work file that is
// put under the name without replacing anything.
FileStatus CopyToNewFile(const FilePath& from, const FilePath& to) {
    RegularFile source = OpenRegularFile(from, O_RDONLY);
    if (source.status != FileStatus::Done) return source.status;
    const Fd& in = source.fd;

    const std::optional<Place> place = Reach(to);
    if (!place) return StatusOf(errno);
    if (place->name.empty()) return FileStatus::Failed;
    std::string temp;
    Fd out = NewFileFor(*place, temp);
    if (!out.valid()) return StatusOf(errno);
    const bool nameless = temp.empty();
    auto fail = [&](FileStatus s) {
        if (!nameless) ::unlinkat(place->folder.get(), temp.c_str(), 0);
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
        if (::linkat(AT_FDCWD, self.c_str(), place->folder.get(), place->name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return StatusOf(errno);
        return out.Close() ? FileStatus::Done : StatusOf(errno);
    }
    if (!out.Close()) return fail(StatusOf(errno));
    if (const int err = PutUnderNewName(*place, temp); err != 0) return fail(StatusOf(err));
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
    const std::optional<Place> place = Reach(path);
    if (!place || place->name.empty()) return false;
    // O_EXCL: a link under the name, even a dangling one, is never followed.
    const int fd =
        ::openat(place->folder.get(), place->name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Asks with the very call a save makes its new file with: a nameless file
// leaves nothing to see, and nothing behind when the program is killed.
bool FolderTakesNewFiles(const FilePath& folder) {
    Place place{OpenFolder(detail::OrCurrent(folder), O_PATH), "kvadriks-probe", {}};
    if (!place.folder.valid()) return false;
    std::string temp;
    const Fd fd = NewFileFor(place, temp);
    if (!temp.empty()) ::unlinkat(place.folder.get(), temp.c_str(), 0);
    return fd.valid();
}

bool FileWritable(const FilePath& path) { return OpenRegularFile(path, O_WRONLY).status == FileStatus::Done; }

bool FileReadable(const FilePath& path) { return OpenRegularFile(path, O_RDONLY).status == FileStatus::Done; }

// flock() on the folder itself: there is no lock file that a link, a folder
// or a dead process could leave in the way.
struct FolderLock::Impl {
    explicit Impl(const FilePath& folder) : fd(OpenFolder(detail::OrCurrent(folder), O_RDONLY)) {}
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
