// faultfs on a real mount: every call the file layer makes passes through to
// the source, and the faults the control file names are answered while it
// names them, and only there.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>

#include "support/faultmount.h"

namespace fs = std::filesystem;

namespace {

// The call's errno, or 0 when it succeeded.
int Err(int result) { return result < 0 ? errno : 0; }

// A fresh folder with the source at "source", faultfs's mount of it at
// "mount", and the control file beside them.
class FaultFs : public testing::Test {
public:
    // A name as a program sees it through the mount, and as the source has it.
    std::string In(const std::string& name) const { return (root_ / "mount" / name).string(); }
    std::string Below(const std::string& name) const { return (root_ / "source" / name).string(); }

protected:
    void SetUp() override {
        if (const std::string why = FuseUnavailable(); !why.empty()) GTEST_SKIP() << why;
        std::string name = (fs::temp_directory_path() / "kvadriks-faultfs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr) << std::strerror(errno);
        root_ = name;
        fs::create_directory(root_ / "source");
        fs::create_directory(root_ / "mount");
        // Another user gets as far as the source's own modes let it.
        for (const fs::path& p : {root_, root_ / "source"}) fs::permissions(p, fs::perms::all);
        mount_.emplace(root_ / "source", root_ / "mount", root_);
        ASSERT_EQ(mount_->Error(), "");
    }
    void TearDown() override {
        if (mount_) EXPECT_TRUE(mount_->Unmount()) << "the mount would not go";
        mount_.reset();
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }

    void WriteBelow(const std::string& name, const std::string& bytes) const {
        std::ofstream(Below(name), std::ios::binary) << bytes;
    }
    std::string ReadBelow(const std::string& name) const {
        std::ifstream in(Below(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Listing(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root_;
    std::optional<FaultMount> mount_;
};

TEST_F(FaultFs, FsyncAnswersEioWhileTheControlFileSaysSo) {
    const int fd = ::open(In("f.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, "data", 4), 4);
    EXPECT_EQ(Err(::fsync(fd)), 0);

    mount_->SetFaults("fsync EIO\n");
    EXPECT_EQ(Err(::fsync(fd)), EIO);
    EXPECT_EQ(Err(::fdatasync(fd)), EIO);
    EXPECT_EQ(mount_->Answered(), "fsync EIO /f.txt\nfsync EIO /f.txt\n");

    mount_->SetFaults("");
    EXPECT_EQ(Err(::fsync(fd)), 0);
    EXPECT_EQ(Err(::close(fd)), 0);
    EXPECT_EQ(ReadBelow("f.txt"), "data");
}

// As on a file system without RENAME_NOREPLACE (bindfs, some network
// homes): renameat2 with flags answers EINVAL, a plain rename still works.
TEST_F(FaultFs, RenameflagsRefusesRenameat2FlagsButNotAPlainRename) {
    WriteBelow("a", "a");
    WriteBelow("b", "b");
    // Passed through, RENAME_NOREPLACE keeps what stands under the name.
    EXPECT_EQ(Err(::renameat2(AT_FDCWD, In("a").c_str(), AT_FDCWD, In("b").c_str(), RENAME_NOREPLACE)), EEXIST);

    mount_->SetFaults("renameflags EINVAL\n");
    EXPECT_EQ(Err(::renameat2(AT_FDCWD, In("a").c_str(), AT_FDCWD, In("new").c_str(), RENAME_NOREPLACE)), EINVAL);
    EXPECT_EQ(Listing(Below("")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Err(::rename(In("a").c_str(), In("b").c_str())), 0);
    EXPECT_EQ(ReadBelow("b"), "a");

    mount_->SetFaults("");  // the kernel did not take EINVAL for "never": flags work again
    EXPECT_EQ(Err(::renameat2(AT_FDCWD, In("b").c_str(), AT_FDCWD, In("new").c_str(), RENAME_NOREPLACE)), 0);
    EXPECT_EQ(Listing(Below("")), (std::vector<std::string>{"new"}));
}

// Every call the file layer makes, with no fault: what it does shows in the
// source, and what the source holds shows through the mount.
TEST_F(FaultFs, EveryCallPassesThrough) {
    const int fd = ::open(In("f.txt").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::pwrite(fd, "hello", 5, 0), 5);
    EXPECT_EQ(Err(::fsync(fd)), 0);
    char back[8] = {};
    EXPECT_EQ(::pread(fd, back, sizeof back, 0), 5);
    EXPECT_STREQ(back, "hello");
    EXPECT_EQ(::posix_fallocate(fd, 0, 8192), 0);
    EXPECT_EQ(fs::file_size(Below("f.txt")), 8192u);
    EXPECT_EQ(Err(::ftruncate(fd, 4)), 0);
    EXPECT_EQ(Err(::close(fd)), 0);
    EXPECT_EQ(ReadBelow("f.txt"), "hell");
    struct stat st {};
    ASSERT_EQ(::stat(Below("f.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A link is the same file, under both names; a symbolic link keeps its text.
    EXPECT_EQ(Err(::link(In("f.txt").c_str(), In("g.txt").c_str())), 0);
    struct stat f {}, g {};
    ASSERT_EQ(::stat(In("f.txt").c_str(), &f), 0);
    ASSERT_EQ(::stat(In("g.txt").c_str(), &g), 0);
    EXPECT_EQ(f.st_ino, g.st_ino);
    EXPECT_EQ(f.st_nlink, 2u);
    EXPECT_EQ(Err(::symlink("f.txt", In("l").c_str())), 0);
    char target[16] = {};
    EXPECT_EQ(::readlink(In("l").c_str(), target, sizeof target - 1), 5);
    EXPECT_STREQ(target, "f.txt");
    EXPECT_TRUE(fs::is_symlink(Below("l")));

    // Renames, over a name and to a new one only.
    WriteBelow("w", "new");
    EXPECT_EQ(Err(::rename(In("w").c_str(), In("g.txt").c_str())), 0);
    EXPECT_EQ(ReadBelow("g.txt"), "new");
    EXPECT_EQ(Err(::renameat2(AT_FDCWD, In("g.txt").c_str(), AT_FDCWD, In("h.txt").c_str(), RENAME_NOREPLACE)), 0);

    // Modes, times, owners, folders and pipes.
    EXPECT_EQ(Err(::chmod(In("h.txt").c_str(), 0444)), 0);
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    EXPECT_EQ(Err(::utimensat(AT_FDCWD, In("h.txt").c_str(), times, 0)), 0);
    EXPECT_EQ(Err(::chown(In("h.txt").c_str(), ::getuid(), ::getgid())), 0);
    ASSERT_EQ(::stat(Below("h.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(Err(::mkdir(In("d").c_str(), 0700)), 0);
    EXPECT_TRUE(fs::is_directory(Below("d")));
    EXPECT_EQ(Err(::mkfifo(In("d/p").c_str(), 0600)), 0);
    EXPECT_TRUE(fs::is_fifo(Below("d/p")));
    EXPECT_EQ(Err(::unlink(In("d/p").c_str())), 0);
    EXPECT_EQ(Err(::rmdir(In("d").c_str())), 0);

    // A removed file stays readable where it is open, and leaves no name behind.
    const int open = ::open(In("f.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(open, 0);
    EXPECT_EQ(Err(::unlink(In("f.txt").c_str())), 0);
    EXPECT_EQ(::pread(open, back, 4, 0), 4);
    EXPECT_EQ(Listing(In("")), (std::vector<std::string>{"h.txt", "l"}));
    EXPECT_EQ(Listing(In("")), Listing(Below("")));
    ::close(open);

    // The folder's turn (flock on the folder) holds against a second opening.
    const int folder = ::open(In("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int again = ::open(In("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(Err(::flock(folder, LOCK_EX | LOCK_NB)), 0);
    EXPECT_EQ(Err(::flock(again, LOCK_EX | LOCK_NB)), EWOULDBLOCK);
    EXPECT_EQ(Err(::fsync(folder)), 0);
    ::close(again);
    ::close(folder);

    struct statvfs space {};
    EXPECT_EQ(Err(::statvfs(In("").c_str(), &space)), 0);
    EXPECT_GT(space.f_blocks, 0u);
    // No nameless files here: the file layer's saves take a work name instead.
    EXPECT_EQ(Err(::open(In("").c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)), EOPNOTSUPP);
}

// Each call answers the fault named for it, and the log says it was met.
// A release's answer is lost by the kernel, and access is the kernel's own
// under default_permissions: their faults are never seen.
struct FaultCase {
    const char* line;  // in the control file
    int seen;          // what the program sees: the error, or 0
    std::function<int(const FaultFs&)> call;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class EachFault : public FaultFs, public testing::WithParamInterface<FaultCase> {};

// Opens a file through the mount, does one thing with it, closes it.
int WithFile(const std::string& path, int flags, const std::function<int(int)>& use) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    const int r = use(fd);
    ::close(fd);
    return r;
}

TEST_P(EachFault, IsAnsweredToTheProgram) {
    const FaultCase& c = GetParam();
    WriteBelow("f.txt", "old");
    fs::create_directory(Below("d"));
    WriteBelow("d/inside", "x");
    fs::create_directory(Below("e"));
    fs::create_symlink("f.txt", Below("l"));
    mount_->SetFaults(std::string(c.line) + "\n");
    const int seen = c.call(*this);
    mount_->SetFaults("");
    EXPECT_EQ(seen, c.seen) << std::strerror(seen);
    const std::string call = std::string(c.line).substr(0, std::string(c.line).find(' ') + 1);
    if (c.seen) EXPECT_EQ(mount_->Answered().rfind(call, 0), 0u) << mount_->Answered();
}

INSTANTIATE_TEST_SUITE_P(
    Table, EachFault,
    testing::Values(
        FaultCase{"write ENOSPC", ENOSPC,
                  [](const FaultFs& t) { return WithFile(t.In("f.txt"), O_WRONLY, [](int fd) { return Err(int(::write(fd, "x", 1))); }); }},
        FaultCase{"read EIO", EIO,
                  [](const FaultFs& t) {
                      return WithFile(t.In("f.txt"), O_RDONLY, [](int fd) {
                          char b[4];
                          return Err(int(::read(fd, b, sizeof b)));
                      });
                  }},
        FaultCase{"open EACCES", EACCES, [](const FaultFs& t) { return WithFile(t.In("f.txt"), O_RDONLY, [](int) { return 0; }); }},
        FaultCase{"create EDQUOT", EDQUOT,
                  [](const FaultFs& t) { return WithFile(t.In("new.txt"), O_WRONLY | O_CREAT | O_EXCL, [](int) { return 0; }); }},
        FaultCase{"flush EIO", EIO,
                  [](const FaultFs& t) {
                      const int fd = ::open(t.In("f.txt").c_str(), O_WRONLY | O_CLOEXEC);
                      return fd < 0 ? errno : Err(::close(fd));
                  }},
        FaultCase{"release EIO", 0,
                  [](const FaultFs& t) {
                      const int fd = ::open(t.In("f.txt").c_str(), O_WRONLY | O_CLOEXEC);
                      return fd < 0 ? errno : Err(::close(fd));
                  }},
        FaultCase{"fsync EIO /d", EIO,  // a folder's fsync is a fsync too
                  [](const FaultFs& t) { return WithFile(t.In("d"), O_RDONLY | O_DIRECTORY, [](int fd) { return Err(::fsync(fd)); }); }},
        FaultCase{"fallocate ENOSPC", ENOSPC,
                  [](const FaultFs& t) { return WithFile(t.In("f.txt"), O_WRONLY, [](int fd) { return ::posix_fallocate(fd, 0, 1 << 20); }); }},
        FaultCase{"truncate EFBIG", EFBIG, [](const FaultFs& t) { return Err(::truncate(t.In("f.txt").c_str(), 1)); }},
        FaultCase{"getattr EIO", EIO,
                  [](const FaultFs& t) {
                      struct stat st {};
                      return Err(::stat(t.In("f.txt").c_str(), &st));
                  }},
        FaultCase{"readdir EIO", EIO,
                  [](const FaultFs& t) {
                      DIR* dir = ::opendir(t.In("d").c_str());
                      if (!dir) return errno;
                      errno = 0;
                      while (::readdir(dir)) {
                      }
                      const int e = errno;
                      ::closedir(dir);
                      return e;
                  }},
        FaultCase{"rename EXDEV", EXDEV, [](const FaultFs& t) { return Err(::rename(t.In("f.txt").c_str(), t.In("g").c_str())); }},
        FaultCase{"link EMLINK", EMLINK, [](const FaultFs& t) { return Err(::link(t.In("f.txt").c_str(), t.In("g").c_str())); }},
        FaultCase{"unlink EBUSY", EBUSY, [](const FaultFs& t) { return Err(::unlink(t.In("f.txt").c_str())); }},
        FaultCase{"symlink EPERM", EPERM, [](const FaultFs& t) { return Err(::symlink("f.txt", t.In("m").c_str())); }},
        FaultCase{"readlink EIO", EIO,
                  [](const FaultFs& t) {
                      char b[16];
                      return Err(int(::readlink(t.In("l").c_str(), b, sizeof b)));
                  }},
        FaultCase{"mkdir EROFS", EROFS, [](const FaultFs& t) { return Err(::mkdir(t.In("new").c_str(), 0700)); }},
        FaultCase{"mknod EPERM", EPERM, [](const FaultFs& t) { return Err(::mkfifo(t.In("p").c_str(), 0600)); }},
        FaultCase{"rmdir EBUSY", EBUSY, [](const FaultFs& t) { return Err(::rmdir(t.In("e").c_str())); }},
        FaultCase{"chmod EPERM", EPERM, [](const FaultFs& t) { return Err(::chmod(t.In("f.txt").c_str(), 0600)); }},
        FaultCase{"chown EPERM", EPERM, [](const FaultFs& t) { return Err(::chown(t.In("f.txt").c_str(), ::getuid(), ::getgid())); }},
        FaultCase{"utimens EACCES", EACCES,
                  [](const FaultFs& t) { return Err(::utimensat(AT_FDCWD, t.In("f.txt").c_str(), nullptr, 0)); }},
        FaultCase{"statfs EIO", EIO,
                  [](const FaultFs& t) {
                      struct statvfs s {};
                      return Err(::statvfs(t.In("").c_str(), &s));
                  }},
        FaultCase{"access EACCES", 0, [](const FaultFs& t) { return Err(::access(t.In("f.txt").c_str(), R_OK)); }},
        FaultCase{"unlink 5", EIO, [](const FaultFs& t) { return Err(::unlink(t.In("f.txt").c_str())); }}),  // a number
    [](const testing::TestParamInfo<FaultCase>& info) {
        std::string name;
        for (const char* p = info.param.line; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A pattern narrows the fault to the paths it matches; a rename or a link
// matches by either of its names.
TEST_F(FaultFs, APatternChoosesTheFiles) {
    WriteBelow("a.txt", "");
    WriteBelow("b.txt", "");
    mount_->SetFaults("write ENOSPC /a*\nrename EXDEV /x*\n# a comment\n\n");
    const auto write = [&](const std::string& name) {
        return WithFile(In(name), O_WRONLY, [](int fd) { return Err(int(::write(fd, "x", 1))); });
    };
    EXPECT_EQ(write("a.txt"), ENOSPC);
    EXPECT_EQ(write("b.txt"), 0);
    EXPECT_EQ(Err(::rename(In("b.txt").c_str(), In("x.txt").c_str())), EXDEV);
    EXPECT_EQ(Err(::rename(In("b.txt").c_str(), In("c.txt").c_str())), 0);
    EXPECT_EQ(Err(::rename(In("c.txt").c_str(), In("b.txt").c_str())), 0);
    EXPECT_EQ(mount_->Answered(), "write ENOSPC /a.txt\nrename EXDEV /b.txt\n");
}

// An edit made in place, within the same tick of the file's clock and
// keeping its size, counts at the very next call.
TEST_F(FaultFs, AControlFileEditedInPlaceCountsAtOnce) {
    const int fd = ::open(In("f.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    for (int round = 0; round < 20; ++round) {
        std::ofstream(mount_->Control(), std::ios::trunc) << "fsync EIO\n";
        EXPECT_EQ(Err(::fsync(fd)), EIO) << round;
        std::ofstream(mount_->Control(), std::ios::trunc) << "flush EIO\n";
        EXPECT_EQ(Err(::fsync(fd)), 0) << round;
    }
    ::close(fd);
}

// With allow_other, another user works through the mount as on the source:
// what it makes is its own, what it may not open stays closed to it.
TEST_F(FaultFs, AnotherUserWorksAsOnTheSource) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can become another user";
    WriteBelow("roots.txt", "secret");
    fs::permissions(Below("roots.txt"), fs::perms::owner_read | fs::perms::owner_write);
    mount_->SetFaults("fsync EIO /mine.txt\n");
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int closed = ::open(In("roots.txt").c_str(), O_RDONLY | O_CLOEXEC);
        if (closed >= 0 || errno != EACCES) ::_exit(3);
        const int fd = ::open(In("mine.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, "x", 1) != 1) ::_exit(4);
        if (::fsync(fd) == 0 || errno != EIO) ::_exit(5);
        ::_exit(::close(fd) == 0 ? 0 : 6);
    }
    int status = 0;
    ASSERT_TRUE(WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; })) << "the child hangs";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    struct stat st {};
    ASSERT_EQ(::stat(Below("mine.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(ReadBelow("mine.txt"), "x");
}

// faultfs may cover its own source: the test's folder stays where it is.
TEST_F(FaultFs, AFolderCanBeMountedOverItself) {
    fs::create_directory(root_ / "self");
    std::ofstream(root_ / "self" / "old.txt") << "old";
    fs::create_directory(root_ / "work");
    {
        FaultMount over(root_ / "self", root_ / "self", root_ / "work");
        ASSERT_EQ(over.Error(), "");
        std::string old;
        std::ifstream(root_ / "self" / "old.txt") >> old;
        EXPECT_EQ(old, "old");
        over.SetFaults("create EROFS\n");
        EXPECT_EQ(WithFile((root_ / "self" / "new.txt").string(), O_WRONLY | O_CREAT, [](int) { return 0; }), EROFS);
        over.SetFaults("");
        std::ofstream(root_ / "self" / "new.txt") << "new";
        EXPECT_TRUE(over.Unmount());
    }
    EXPECT_TRUE(fs::exists(root_ / "self" / "new.txt"));
}

}  // namespace
