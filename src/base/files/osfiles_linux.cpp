// The file layer on POSIX systems: the building blocks the portable part
// (osfiles.cpp) reads, appends, replaces and copies with, every one of them
// on a folder reached without anybody else's links, and the calls that stay
// with the system. Where it is Linux and not POSIX it says so:
// /proc/self/exe for the program's own path, O_TMPFILE and /proc/self/fd for
// a file that gets its name only when whole, renameat2, O_PATH for a path
// followed one part at a time.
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

#include "files/osfiles.h"
#include "files/osfiles_p.h"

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

// A folder held open: the place a path is followed from, or what the folder
// lock locks. Files to read and write are detail::File.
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

// A folder where only the player or root can have made a name: theirs, and
// no write for group or others.
bool ClosedFolder(const struct stat& folder) {
    return (folder.st_uid == ::geteuid() || folder.st_uid == 0) && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whose a file is, by the same rule as a link: the player's own, or root's
// in a folder of root's. A second name of a regular file in a folder others
// can add to may be another user's hard link to a file of the player's: it
// is used only where nobody else could have made it. (A hard link of the
// player's own in such a folder is set aside too; that is rare, and told.)
Ownership OwnershipAt(const struct stat& file, const struct stat& folder) {
    if (!TrustedLink(file, folder)) return Ownership::Strangers;
    if (S_ISREG(file.st_mode) && file.st_nlink > 1 && !ClosedFolder(folder)) return Ownership::HardLink;
    return Ownership::Players;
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

// The regular file at the place, opened without blocking on a pipe or a
// device that stands under its name; its size with it. To write, only the
// player's own file, asked of what was opened: somebody else's file, or a
// hard link to the player's that somebody else may have made, is never
// written through.
FileStatus OpenRegular(const Place& place, int access, detail::File& file) {
    const int fd = ::openat(place.folder.get(), NameIn(place), access | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return StatusOf(errno);
    struct stat st {};
    struct stat folder {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (access != O_RDONLY &&
         (::fstat(place.folder.get(), &folder) != 0 || OwnershipAt(st, folder) != Ownership::Players))) {
        ::close(fd);
        return FileStatus::Failed;
    }
    file = detail::File(fd, static_cast<std::uint64_t>(st.st_size));
    return FileStatus::Done;
}

int AccessFor(detail::File::Use use) {
    switch (use) {
        case detail::File::Use::Read: return O_RDONLY;
        case detail::File::Use::Append: return O_WRONLY;
        case detail::File::Use::Rewrite: return O_RDWR;
    }
    return O_RDONLY;
}

int FdOf(const detail::File& file) { return static_cast<int>(file.native()); }

// One pread or pwrite, made again while it is interrupted.
template <class Call>
detail::File::Moved Moving(Call call) {
    for (;;) {
        const ssize_t n = call();
        if (n >= 0) return {FileStatus::Done, static_cast<std::size_t>(n)};
        if (errno != EINTR) return {StatusOf(errno), 0};
    }
}

// The mode of a file the program makes in the folder (see CreateEmptyFile):
// the player's alone in a folder of his alone, else what the umask leaves.
mode_t NewFileMode(int folder) {
    struct stat st {};
    if (::fstat(folder, &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0) return 0600;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A rename or a link is only as lasting as the folder that holds the new
// name: the folder is synced after it. The folder is held as a path, which
// cannot be synced, so it is opened for reading for the moment; a folder
// that cannot be read or synced keeps the name as the system keeps it.
void SyncFolder(int folder) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    while (::fsync(fd) != 0 && errno == EINTR) {}
    ::close(fd);
}

// What a try at a work name came to, from the call's answer and errno.
detail::Claim ClaimAnswer(bool made) {
    if (made) return detail::Claim::Made;
    return errno == EEXIST ? detail::Claim::Taken : detail::Claim::Refused;
}

// The answers of a file system that has no nameless files.
bool NoNamelessFiles(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOSYS || err == EPERM;
}

// A new file in the folder for what will become the target: nameless where
// the file system has nameless files (O_TMPFILE, Linux), else one under a
// work name, which goes to temp (left empty for a nameless one). Invalid,
// with errno set, when the folder takes neither.
detail::File NewFileFor(const Place& place, FilePath& temp) {
    temp.clear();
    const int nameless = ::openat(place.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (nameless >= 0 || !NoNamelessFiles(errno)) return detail::File(nameless);
    int fd = -1;
    detail::ClaimWorkName(FilePath(place.name), temp, [&](const FilePath& name) {
        fd = ::openat(place.folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return ClaimAnswer(fd >= 0);
    });
    return detail::File(fd);
}

// Gives a nameless file a name in the folder. linkat never replaces:
// EEXIST when something stands there.
bool LinkNameless(const detail::File& file, int folder, const char* name) {
    const std::string self = "/proc/self/fd/" + std::to_string(FdOf(file));
    return ::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0;
}

// Gives a nameless file a work name in its folder, for the moment of a
// rename. False, with errno set, when no name could be had.
bool NameWorkFile(const detail::File& file, const Place& place, FilePath& temp) {
    return detail::ClaimWorkName(FilePath(place.name), temp, [&](const FilePath& name) {
        return ClaimAnswer(LinkNameless(file, place.folder.get(), name.c_str()));
    });
}

// Puts the work file under the name only where nothing stands there yet.
// renameat2 does it in one step; a file system without RENAME_NOREPLACE
// (FUSE file systems such as bindfs, some network homes) gets a hard link,
// which never replaces either, and the work name is removed after it. Where
// even links are refused, the name is first claimed empty (O_EXCL) and the
// work file renamed over the claim, which is ours. EEXIST: someone was first.
int NoReplaceRename(const Place& place, const FilePath& temp) {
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

}  // namespace

// ---- The building blocks of osfiles.cpp ------------------------------------

detail::File::~File() {
    if (Valid()) ::close(FdOf(*this));
}

FileStatus detail::File::Open(const FilePath& path, Use use) {
    const std::optional<Place> place = Reach(path);
    if (!place) return StatusOf(errno);
    return OpenRegular(*place, AccessFor(use), *this);
}

detail::File::Moved detail::File::ReadAt(char* to, std::size_t size, std::uint64_t offset) const {
    return Moving([&] { return ::pread(FdOf(*this), to, size, static_cast<off_t>(offset)); });
}

detail::File::Moved detail::File::WriteAt(const char* from, std::size_t size, std::uint64_t offset) const {
    return Moving([&] { return ::pwrite(FdOf(*this), from, size, static_cast<off_t>(offset)); });
}

// Linux: fallocate keeps the size where it was (posix_fallocate would grow
// the file at once, and where the file system cannot reserve, glibc writes
// zeros for it). A file system that cannot reserve writes as it can.
FileStatus detail::File::Reserve(std::uint64_t from, std::uint64_t length) const {
    if (length == 0) return FileStatus::Done;
    while (::fallocate(FdOf(*this), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(length)) != 0) {
        if (errno == EINTR) continue;
        if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return FileStatus::Done;
        return StatusOf(errno);
    }
    return FileStatus::Done;
}

FileStatus detail::File::SetSize(std::uint64_t size) const {
    return ::ftruncate(FdOf(*this), static_cast<off_t>(size)) == 0 ? FileStatus::Done : StatusOf(errno);
}

// A file system that cannot sync (EINVAL) or a read-only one has nothing
// more to put on the disk.
FileStatus detail::File::Sync() const {
    while (::fsync(FdOf(*this)) != 0)
        if (errno != EINTR) return errno == EINVAL || errno == EROFS ? FileStatus::Done : StatusOf(errno);
    return FileStatus::Done;
}

FileStatus detail::File::Close() {
    const int fd = static_cast<int>(std::exchange(native_, kNone));
    return ::close(fd) == 0 ? FileStatus::Done : StatusOf(errno);
}

// The target as reached, every trusted link followed: its folder held open
// and its name in it, so that every call below is made on what was checked.
struct detail::Target::Impl {
    Place place;
    bool exists = false;
    struct stat standing {};  // what stands under the name, when anything does
    File work;
    FilePath temp;  // the work file's name; empty while it has none
};

detail::Target::Target() : impl_(std::make_unique<Impl>()) {}

detail::Target::~Target() { DiscardWorkFile(); }

FileStatus detail::Target::Find(const FilePath& path) {
    std::optional<Place> place = Reach(path);
    if (!place) return StatusOf(errno);
    if (place->name.empty()) return FileStatus::Failed;
    Impl& t = *impl_;
    t.place = std::move(*place);
    t.exists = ::fstatat(t.place.folder.get(), t.place.name.c_str(), &t.standing, AT_SYMLINK_NOFOLLOW) == 0;
    return FileStatus::Done;
}

bool detail::Target::Exists() const { return impl_->exists; }

FileStatus detail::Target::Replaceable() const {
    const Impl& t = *impl_;
    if (!t.exists) return FileStatus::Done;
    if (!S_ISREG(t.standing.st_mode)) return FileStatus::Failed;
    // Somebody else's file is not ours to replace, even where the folder
    // would let a rename do it.
    struct stat folder {};
    if (::fstat(t.place.folder.get(), &folder) != 0 || OwnershipAt(t.standing, folder) != Ownership::Players)
        return FileStatus::Failed;
    if (::faccessat(t.place.folder.get(), t.place.name.c_str(), W_OK, 0) != 0) return StatusOf(errno);
    return FileStatus::Done;
}

FileStatus detail::Target::OpenInPlace(File& file) const { return OpenRegular(impl_->place, O_RDWR, file); }

// Linux: O_TMPFILE, so that a save or a copy cut short by a crash leaves
// nothing behind; the new file keeps the old one's mode, or gets a new
// file's.
detail::Step detail::Target::MakeWorkFile() {
    Impl& t = *impl_;
    t.work = NewFileFor(t.place, t.temp);
    if (!t.work.Valid()) {
        const int err = errno;
        return {StatusOf(err), err == EACCES || err == EPERM};
    }
    (void)::fchmod(FdOf(t.work), t.exists ? (t.standing.st_mode & 07777) : NewFileMode(t.place.folder.get()));
    return {FileStatus::Done};
}

const detail::File& detail::Target::Work() const { return impl_->work; }

detail::Step detail::Target::ReplaceTarget() {
    Impl& t = *impl_;
    const int dir = t.place.folder.get();
    // Only a whole file gets a name, and only for the moment of the rename.
    if (t.temp.empty() && !NameWorkFile(t.work, t.place, t.temp)) return {StatusOf(errno)};
    if (const FileStatus s = t.work.Close(); s != FileStatus::Done) return {s};
    if (::renameat(dir, t.temp.c_str(), dir, t.place.name.c_str()) != 0) {
        const int err = errno;
        return {StatusOf(err), err == EPERM || err == EACCES};
    }
    t.temp.clear();
    SyncFolder(dir);
    return {FileStatus::Done};
}

// /proc/self/fd gives a nameless copy its own name at once; a named one is
// put there without replacing anything.
FileStatus detail::Target::PutUnderNewName() {
    Impl& t = *impl_;
    if (t.temp.empty()) {
        if (!LinkNameless(t.work, t.place.folder.get(), t.place.name.c_str())) return StatusOf(errno);
        SyncFolder(t.place.folder.get());
        return t.work.Close();
    }
    if (const FileStatus s = t.work.Close(); s != FileStatus::Done) return s;
    if (const int err = NoReplaceRename(t.place, t.temp); err != 0) return StatusOf(err);
    t.temp.clear();
    SyncFolder(t.place.folder.get());
    return FileStatus::Done;
}

void detail::Target::DiscardWorkFile() {
    Impl& t = *impl_;
    if (t.work.Valid()) (void)t.work.Close();
    if (!t.temp.empty()) ::unlinkat(t.place.folder.get(), t.temp.c_str(), 0);
    t.temp.clear();
}

FilePath detail::Target::Name() const { return FilePath(impl_->place.name); }

void detail::Target::ForEachNameBeside(const std::function<void(const FilePath&)>& name) const {
    const int listing = ::openat(impl_->place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(dir)) name(FilePath(e->d_name));
    ::closedir(dir);
}

void detail::Target::RemoveBeside(const FilePath& name) const {
    const int dir = impl_->place.folder.get();
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        ::unlinkat(dir, name.c_str(), 0);
}

std::uint32_t detail::CurrentProcess() { return static_cast<std::uint32_t>(::getpid()); }

bool detail::ProcessGone(std::uint32_t process) {
    return ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

// ---- The calls that stay with the system -----------------------------------

// Each folder of the path in turn, from the top, reached as every file is,
// and made where it is missing: 0700, and set so after the umask took its
// part, as the XDG rules ask of a data folder.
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
        if (::mkdirat(place->folder.get(), NameIn(*place), 0700) != 0) {
            if (errno != EEXIST) return false;
            continue;
        }
        // An umask may take the owner's own bits too. Should this fail, the
        // folder is still never more open than 0700.
        (void)::fchmodat(place->folder.get(), NameIn(*place), 0700, AT_SYMLINK_NOFOLLOW);
    }
    return true;
}

FilePath ResolveLinks(const FilePath& path) {
    const std::optional<Place> place = Reach(path);
    return place ? place->path : path;
}

// A path that cannot be followed for want of permission leads through a
// link nobody trusted made, or somewhere the player may not go: not his.
// Anything else that stops the way (nothing there, a dangling link of his
// own) is left for the call that uses the path to fail on.
Ownership OwnershipOf(const FilePath& path) {
    const std::optional<Place> place = Reach(path);
    if (!place) return errno == EACCES ? Ownership::Strangers : Ownership::Players;
    struct stat entry {};
    struct stat folder {};
    if (::fstatat(place->folder.get(), NameIn(*place), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(place->folder.get(), &folder) != 0)
        return Ownership::Players;
    return OwnershipAt(entry, folder);
}

bool CreateEmptyFile(const FilePath& path) {
    const std::optional<Place> place = Reach(path);
    if (!place || place->name.empty()) return false;
    // O_EXCL: a link under the name, even a dangling one, is never followed.
    // Made closed, then given its mode: nobody else can open it in between.
    const int fd =
        ::openat(place->folder.get(), place->name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    (void)::fchmod(fd, NewFileMode(place->folder.get()));
    ::close(fd);
    return true;
}

// Asks with the very call a save makes its new file with: a nameless file
// leaves nothing to see, and nothing behind when the program is killed.
bool FolderTakesNewFiles(const FilePath& folder) {
    Place place{OpenFolder(detail::OrCurrent(folder), O_PATH), "kvadriks-probe", {}};
    if (!place.folder.valid()) return false;
    FilePath temp;
    const detail::File file = NewFileFor(place, temp);
    if (!temp.empty()) ::unlinkat(place.folder.get(), temp.c_str(), 0);
    return file.Valid();
}

bool FileWritable(const FilePath& path) {
    return detail::File().Open(path, detail::File::Use::Append) == FileStatus::Done;
}

bool FileReadable(const FilePath& path) {
    return detail::File().Open(path, detail::File::Use::Read) == FileStatus::Done;
}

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
