/* faultfs: a pass-through FUSE file system for the tests, which answers the
 * error a test chooses on the calls it chooses, so that the file layer can be
 * watched meeting EIO on fsync, ENOSPC on write or a rename without
 * RENAME_NOREPLACE on a real mount, from a real program.
 *
 *   FAULTFS_CONTROL=/abs/control [FAULTFS_LOG=/abs/log] \
 *       faultfs SOURCE MOUNTPOINT [-o allow_other] [-f] [other FUSE options]
 *   ... use MOUNTPOINT, edit the control file as you go ...
 *   fusermount3 -u MOUNTPOINT
 *
 * Without -f it exits 0 once the mount is in place and goes on in the
 * background, until the mount goes; with -f it stays in the foreground, and
 * the mount is there when statfs(MOUNTPOINT) says FUSE (0x65735546).
 * MOUNTPOINT may be SOURCE itself: the source is opened before the mount
 * covers it. It runs single-threaded and always mounts with
 * default_permissions, so that the kernel checks access by the source's
 * owners and modes whoever runs faultfs; allow_other lets other users (a
 * test's "nobody") in, and needs user_allow_other in /etc/fuse.conf unless
 * root mounts it. Run as root, what another user creates belongs to that
 * user, as on the source.
 *
 * The control file holds one fault a line, "CALL ERROR [PATTERN]":
 *   fsync EIO
 *   write ENOSPC /История.txt
 *   renameflags EINVAL
 * CALL is one of getattr readdir open create read write fsync (files and
 * folders) flush release rename link unlink symlink readlink mkdir mknod rmdir
 * chmod chown truncate utimens fallocate statfs access, or renameflags: every
 * rename with flags (RENAME_NOREPLACE, RENAME_EXCHANGE), as a file system
 * without them answers EINVAL, while "rename" fails every rename. ERROR is a
 * name (EIO, ENOSPC, EDQUOT, EROFS, EACCES ...) or a number. PATTERN, a glob
 * (fnmatch, no blanks) on the path inside the mount ("/" first), limits the
 * fault to the files it matches; a rename or a link matches by either name.
 * Lines starting with # and blank lines are skipped; a line that is none of
 * these is told on stderr and in the log. The file is read again whenever it
 * changed, and on every call while it is less than two seconds old (a file's
 * times are too coarse to show every edit); a missing file means no faults.
 * So a test turns faults on and off while its program runs; replacing the
 * file by a rename keeps faultfs from ever reading half of it. FAULTFS_LOG,
 * when set, gets a line "CALL ERROR PATH" for every fault answered (the first
 * name of a rename), so that a test can tell its program met it.
 *
 * What the kernel makes of the answers: close() reports flush's error,
 * release's is lost; a read the page cache can answer never comes here (each
 * open starts with an empty cache); access is the kernel's own under
 * default_permissions; RENAME_NOREPLACE onto a name that exists is answered
 * EEXIST before any file system is asked. ENOSYS tells the kernel a call is
 * missing, and it stops asking for the rest of the mount (fsync then
 * succeeds, fallocate answers EOPNOTSUPP, renames with flags EINVAL).
 * O_TMPFILE never reaches a FUSE file system here: the kernel answers
 * EOPNOTSUPP.
 */
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <fuse.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

/* ---- The faults ---------------------------------------------------------- */

enum { kMaxRules = 256 };

struct Rule {
    char call[16];
    int error;
    char pattern[PATH_MAX];
};

static int source = -1;         /* the source folder, opened before the mount */
static char control[PATH_MAX];  /* the control file, empty for none */
static int logFd = -1;

static struct Rule rules[kMaxRules];
static int ruleCount;
static struct stat controlSeen; /* the control file as last read */
static int controlRead;

static const char* const kCalls[] = {
    "getattr", "readdir", "open",   "create",  "read",     "write",       "fsync",  "flush",  "release",
    "rename",  "link",    "unlink", "symlink", "readlink", "renameflags", "mkdir",  "mknod",  "rmdir",
    "chmod",   "chown",   "truncate", "utimens", "fallocate", "statfs",    "access",
};

/* The names a control line may give; any other error by its number. */
static const struct {
    const char* name;
    int value;
} kErrors[] = {
    {"EPERM", EPERM},     {"ENOENT", ENOENT},       {"EINTR", EINTR},         {"EIO", EIO},
    {"ENXIO", ENXIO},     {"EBADF", EBADF},         {"EAGAIN", EAGAIN},       {"ENOMEM", ENOMEM},
    {"EACCES", EACCES},   {"EBUSY", EBUSY},         {"EEXIST", EEXIST},       {"EXDEV", EXDEV},
    {"ENODEV", ENODEV},   {"ENOTDIR", ENOTDIR},     {"EISDIR", EISDIR},       {"EINVAL", EINVAL},
    {"ENFILE", ENFILE},   {"EMFILE", EMFILE},       {"ETXTBSY", ETXTBSY},     {"EFBIG", EFBIG},
    {"ENOSPC", ENOSPC},   {"ESPIPE", ESPIPE},       {"EROFS", EROFS},         {"EMLINK", EMLINK},
    {"ENOSYS", ENOSYS},   {"ENOTEMPTY", ENOTEMPTY}, {"ELOOP", ELOOP},         {"EOPNOTSUPP", EOPNOTSUPP},
    {"ENOTSUP", ENOTSUP}, {"EDQUOT", EDQUOT},       {"ESTALE", ESTALE},       {"ENOTCONN", ENOTCONN},
    {"ETIMEDOUT", ETIMEDOUT}, {"EOVERFLOW", EOVERFLOW}, {"ENODATA", ENODATA}, {"ENAMETOOLONG", ENAMETOOLONG},
};

static int KnownCall(const char* call) {
    for (size_t i = 0; i < sizeof kCalls / sizeof kCalls[0]; ++i)
        if (strcmp(call, kCalls[i]) == 0) return 1;
    return 0;
}

static int ErrorOf(const char* word) {
    for (size_t i = 0; i < sizeof kErrors / sizeof kErrors[0]; ++i)
        if (strcmp(word, kErrors[i].name) == 0) return kErrors[i].value;
    char* end = NULL;
    const long n = strtol(word, &end, 10);
    return *word && *end == '\0' && n > 0 && n < 4096 ? (int)n : 0;
}

static void Note(const char* text) {
    fprintf(stderr, "faultfs: %s\n", text);
    if (logFd >= 0) dprintf(logFd, "# %s\n", text);
}

static void ReadRules(const char* text) {
    ruleCount = 0;
    int lineNo = 0;
    for (const char* line = text; *line;) {
        const char* next = strchr(line, '\n');
        const size_t length = next ? (size_t)(next - line) : strlen(line);
        char buffer[PATH_MAX + 64];
        ++lineNo;
        if (length < sizeof buffer) {
            memcpy(buffer, line, length);
            buffer[length] = '\0';
            char call[32] = "", error[32] = "", pattern[PATH_MAX] = "";
            const int words = sscanf(buffer, " %31s %31s %4095s", call, error, pattern);
            if (words <= 0 || call[0] == '#') {
                /* a blank line or a comment */
            } else if (words < 2 || !KnownCall(call) || !ErrorOf(error)) {
                char message[2 * PATH_MAX + 192];
                snprintf(message, sizeof message, "%s:%d: not \"CALL ERROR [PATTERN]\": %s", control, lineNo, buffer);
                Note(message);
            } else if (ruleCount < kMaxRules) {
                struct Rule* r = &rules[ruleCount++];
                snprintf(r->call, sizeof r->call, "%s", call);
                r->error = ErrorOf(error);
                snprintf(r->pattern, sizeof r->pattern, "%s", words == 3 ? pattern : "");
            }
        }
        line += length;
        if (*line == '\n') ++line;
    }
}

/* A file's times are coarse (a few milliseconds): an edit made within the
 * same tick as the last read may leave size and times as they were, so a
 * file changed in the last two seconds is read on every call. */
static void RefreshRules(void) {
    if (!control[0]) return;
    struct stat st;
    if (stat(control, &st) != 0) {
        ruleCount = 0;
        controlRead = 0;
        return;
    }
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int settled = now.tv_sec - st.st_mtim.tv_sec > 2 && now.tv_sec - st.st_ctim.tv_sec > 2;
    if (controlRead && settled && st.st_dev == controlSeen.st_dev && st.st_ino == controlSeen.st_ino &&
        st.st_size == controlSeen.st_size && st.st_mtim.tv_sec == controlSeen.st_mtim.tv_sec &&
        st.st_mtim.tv_nsec == controlSeen.st_mtim.tv_nsec && st.st_ctim.tv_sec == controlSeen.st_ctim.tv_sec &&
        st.st_ctim.tv_nsec == controlSeen.st_ctim.tv_nsec)
        return;
    const int fd = open(control, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ruleCount = 0;
        controlRead = 0;
        return;
    }
    static char text[1 << 16], parsed[1 << 16];
    size_t used = 0;
    ssize_t n;
    while (used < sizeof text - 1 && (n = read(fd, text + used, sizeof text - 1 - used)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        used += (size_t)n;
    }
    text[used] = '\0';
    struct stat after;
    const int same = fstat(fd, &after) == 0;
    close(fd);
    if (!controlRead || strcmp(text, parsed) != 0) { /* a mistake is told once */
        ReadRules(text);
        memcpy(parsed, text, used + 1);
    }
    controlSeen = same ? after : st;
    controlRead = 1;
}

static int Matches(const struct Rule* r, const char* path) {
    return path && fnmatch(r->pattern, path, 0) == 0;
}

/* The error a test chose for this call on this path (or on the second, for
 * a rename or a link), as a negative number; 0 when there is none. */
static int Fault2(const char* call, const char* path, const char* path2) {
    RefreshRules();
    for (int i = 0; i < ruleCount; ++i) {
        const struct Rule* r = &rules[i];
        if (strcmp(r->call, call) != 0) continue;
        if (r->pattern[0] && !Matches(r, path) && !Matches(r, path2)) continue;
        if (logFd >= 0) {
            const char* name = "";
            for (size_t k = 0; k < sizeof kErrors / sizeof kErrors[0]; ++k)
                if (kErrors[k].value == r->error) {
                    name = kErrors[k].name;
                    break;
                }
            if (*name) dprintf(logFd, "%s %s %s\n", call, name, path ? path : "(removed)");
            else dprintf(logFd, "%s %d %s\n", call, r->error, path ? path : "(removed)");
        }
        return -r->error;
    }
    return 0;
}

static int Fault(const char* call, const char* path) { return Fault2(call, path, NULL); }

#define FAULT(call, path)                     \
    do {                                      \
        const int fault_ = Fault(call, path); \
        if (fault_) return fault_;            \
    } while (0)

/* ---- The pass-through ---------------------------------------------------- */

/* The path inside the source, relative to its folder. */
static const char* Rel(const char* path) {
    while (*path == '/') ++path;
    return *path ? path : ".";
}

static int Result(int r) { return r < 0 ? -errno : 0; }

/* Run as root, a new entry belongs to whoever made it, with the group the
 * source's folder would give it. */
static void GiveToCaller(const char* path) {
    if (geteuid() != 0) return;
    const struct fuse_context* caller = fuse_get_context();
    const char* rel = Rel(path);
    gid_t group = caller->gid;
    char parent[PATH_MAX];
    snprintf(parent, sizeof parent, "%s", rel);
    char* slash = strrchr(parent, '/');
    if (slash) *slash = '\0';
    else snprintf(parent, sizeof parent, ".");
    struct stat folder;
    if (fstatat(source, parent, &folder, 0) == 0 && (folder.st_mode & S_ISGID)) group = (gid_t)-1;
    if (fchownat(source, rel, caller->uid, group, AT_SYMLINK_NOFOLLOW) != 0) {
        /* the entry stays root's; nothing better can be done */
    }
}

static void* Init(struct fuse_conn_info* conn, struct fuse_config* config) {
    (void)conn;
    config->use_ino = 1;        /* links show as one file, as on the source */
    config->hard_remove = 1;    /* no .fuse_hidden files: an unlinked open file is gone from the folder */
    config->entry_timeout = 0;  /* what a test does to the source beside the mount shows at once */
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    umask(0);                   /* the kernel has applied the caller's */
    return NULL;
}

static int GetAttr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    FAULT("getattr", path);
    if (fi) return Result(fstat((int)fi->fh, st));
    return Result(fstatat(source, Rel(path), st, AT_SYMLINK_NOFOLLOW));
}

static int Access(const char* path, int mask) {
    FAULT("access", path);
    return Result(faccessat(source, Rel(path), mask, 0));
}

static int ReadLink(const char* path, char* buffer, size_t size) {
    FAULT("readlink", path);
    if (size == 0) return -EINVAL;
    const ssize_t n = readlinkat(source, Rel(path), buffer, size - 1);
    if (n < 0) return -errno;
    buffer[n] = '\0';
    return 0;
}

static int OpenDir(const char* path, struct fuse_file_info* fi) {
    const int fd = openat(source, Rel(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -errno;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        const int e = errno;
        close(fd);
        return -e;
    }
    fi->fh = (uint64_t)(uintptr_t)dir;
    return 0;
}

/* The whole listing at once (offsets 0): libfuse keeps it for the handle. */
static int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                   enum fuse_readdir_flags flags) {
    (void)offset;
    (void)flags;
    FAULT("readdir", path);
    DIR* dir = (DIR*)(uintptr_t)fi->fh;
    rewinddir(dir);
    errno = 0;
    for (const struct dirent* e; (e = readdir(dir)) != NULL; errno = 0) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = e->d_ino;
        st.st_mode = (mode_t)DTTOIF(e->d_type);
        if (fill(buffer, e->d_name, &st, 0, 0)) return 0;
    }
    return -errno;
}

static int ReleaseDir(const char* path, struct fuse_file_info* fi) {
    (void)path;
    closedir((DIR*)(uintptr_t)fi->fh);
    return 0;
}

static int FsyncDir(const char* path, int datasync, struct fuse_file_info* fi) {
    FAULT("fsync", path);
    const int fd = dirfd((DIR*)(uintptr_t)fi->fh);
    return Result(datasync ? fdatasync(fd) : fsync(fd));
}

static int MakeNode(const char* path, mode_t mode, dev_t device) {
    FAULT("mknod", path);
    if (mknodat(source, Rel(path), mode, device) != 0) return -errno;
    GiveToCaller(path);
    return 0;
}

static int MakeDir(const char* path, mode_t mode) {
    FAULT("mkdir", path);
    if (mkdirat(source, Rel(path), mode) != 0) return -errno;
    GiveToCaller(path);
    return 0;
}

static int Unlink(const char* path) {
    FAULT("unlink", path);
    return Result(unlinkat(source, Rel(path), 0));
}

static int RemoveDir(const char* path) {
    FAULT("rmdir", path);
    return Result(unlinkat(source, Rel(path), AT_REMOVEDIR));
}

static int Symlink(const char* target, const char* path) {
    FAULT("symlink", path);
    if (symlinkat(target, source, Rel(path)) != 0) return -errno;
    GiveToCaller(path);
    return 0;
}

static int Rename(const char* from, const char* to, unsigned int flags) {
    int fault = Fault2("rename", from, to);
    if (!fault && flags) fault = Fault2("renameflags", from, to);
    if (fault) return fault;
    return Result(renameat2(source, Rel(from), source, Rel(to), flags));
}

static int Link(const char* from, const char* to) {
    const int fault = Fault2("link", from, to);
    if (fault) return fault;
    return Result(linkat(source, Rel(from), source, Rel(to), 0));
}

static int ChangeMode(const char* path, mode_t mode, struct fuse_file_info* fi) {
    FAULT("chmod", path);
    if (fi) return Result(fchmod((int)fi->fh, mode));
    return Result(fchmodat(source, Rel(path), mode, 0));
}

static int ChangeOwner(const char* path, uid_t uid, gid_t gid, struct fuse_file_info* fi) {
    FAULT("chown", path);
    if (fi) return Result(fchown((int)fi->fh, uid, gid));
    return Result(fchownat(source, Rel(path), uid, gid, AT_SYMLINK_NOFOLLOW));
}

static int Truncate(const char* path, off_t size, struct fuse_file_info* fi) {
    FAULT("truncate", path);
    if (fi) return Result(ftruncate((int)fi->fh, size));
    const int fd = openat(source, Rel(path), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -errno;
    const int r = Result(ftruncate(fd, size));
    close(fd);
    return r;
}

static int SetTimes(const char* path, const struct timespec times[2], struct fuse_file_info* fi) {
    FAULT("utimens", path);
    if (fi) return Result(futimens((int)fi->fh, times));
    return Result(utimensat(source, Rel(path), times, AT_SYMLINK_NOFOLLOW));
}

static int Create(const char* path, mode_t mode, struct fuse_file_info* fi) {
    FAULT("create", path);
    const int fd = openat(source, Rel(path), fi->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return -errno;
    GiveToCaller(path);
    fi->fh = (uint64_t)fd;
    return 0;
}

static int Open(const char* path, struct fuse_file_info* fi) {
    FAULT("open", path);
    const int fd = openat(source, Rel(path), (fi->flags & ~(O_CREAT | O_EXCL | O_NOCTTY)) | O_CLOEXEC);
    if (fd < 0) return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int Read(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
    FAULT("read", path);
    const ssize_t n = pread((int)fi->fh, buffer, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int Write(const char* path, const char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
    FAULT("write", path);
    const ssize_t n = pwrite((int)fi->fh, buffer, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int StatFs(const char* path, struct statvfs* st) {
    FAULT("statfs", path);
    return Result(fstatvfs(source, st));
}

/* close() answers what flush does: the source's own close errors too. */
static int Flush(const char* path, struct fuse_file_info* fi) {
    FAULT("flush", path);
    const int copy = dup((int)fi->fh);
    if (copy < 0) return -errno;
    return Result(close(copy));
}

static int Release(const char* path, struct fuse_file_info* fi) {
    close((int)fi->fh);
    FAULT("release", path);
    return 0;
}

static int Fsync(const char* path, int datasync, struct fuse_file_info* fi) {
    FAULT("fsync", path);
    return Result(datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

static int Fallocate(const char* path, int mode, off_t offset, off_t length, struct fuse_file_info* fi) {
    FAULT("fallocate", path);
    return Result(fallocate((int)fi->fh, mode, offset, length));
}

static const struct fuse_operations kOperations = {
    .getattr = GetAttr,
    .readlink = ReadLink,
    .mknod = MakeNode,
    .mkdir = MakeDir,
    .unlink = Unlink,
    .rmdir = RemoveDir,
    .symlink = Symlink,
    .rename = Rename,
    .link = Link,
    .chmod = ChangeMode,
    .chown = ChangeOwner,
    .truncate = Truncate,
    .open = Open,
    .read = Read,
    .write = Write,
    .statfs = StatFs,
    .flush = Flush,
    .release = Release,
    .fsync = Fsync,
    .opendir = OpenDir,
    .readdir = ReadDir,
    .releasedir = ReleaseDir,
    .fsyncdir = FsyncDir,
    .init = Init,
    .access = Access,
    .create = Create,
    .utimens = SetTimes,
    .fallocate = Fallocate,
};

/* The daemon leaves the current folder: a relative path is made whole first. */
static int Absolute(const char* path, char* out, size_t size) {
    if (path[0] == '/') return snprintf(out, size, "%s", path) < (int)size;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return 0;
    return snprintf(out, size, "%s/%s", here, path) < (int)size;
}

int main(int argc, char* argv[]) {
    if (argc < 3 || argv[1][0] == '-') {
        fprintf(stderr,
                "usage: FAULTFS_CONTROL=FILE [FAULTFS_LOG=FILE] %s SOURCE MOUNTPOINT [-f] [-o allow_other] [FUSE options]\n"
                "The control file: lines \"CALL ERROR [PATTERN]\", e.g. \"fsync EIO\"; unmount with fusermount3 -u.\n",
                argv[0]);
        return 2;
    }
    source = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (source < 0) {
        fprintf(stderr, "faultfs: %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    const char* controlPath = getenv("FAULTFS_CONTROL");
    if (controlPath && *controlPath && !Absolute(controlPath, control, sizeof control)) {
        fprintf(stderr, "faultfs: the control file's path is too long\n");
        return 1;
    }
    const char* logPath = getenv("FAULTFS_LOG");
    if (logPath && *logPath) {
        char whole[PATH_MAX];
        if (!Absolute(logPath, whole, sizeof whole) ||
            (logFd = open(whole, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) < 0) {
            fprintf(stderr, "faultfs: %s: %s\n", logPath, strerror(errno));
            return 1;
        }
    }
    RefreshRules(); /* a mistake in the control file shows on the terminal */

    /* faultfs MOUNTPOINT -s -o default_permissions,... [the caller's options] */
    char** args = calloc((size_t)argc + 4, sizeof *args);
    if (!args) return 1;
    int n = 0;
    args[n++] = argv[0];
    args[n++] = argv[2];
    args[n++] = "-s";
    args[n++] = "-o";
    args[n++] = "default_permissions,fsname=faultfs,subtype=faultfs";
    for (int i = 3; i < argc; ++i) args[n++] = argv[i];
    args[n] = NULL;
    const int status = fuse_main(n, args, &kOperations, NULL);
    free(args);
    return status;
}
