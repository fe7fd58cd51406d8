// Standard streams closed at the start are on the null device before
// anything else is opened, so that no file or connection gets their number;
// the streams that are open stay what they were.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include "support/waits.h"
#include "system/standardstreams.h"

namespace {

struct ClosedCase {
    const char* name;
    std::vector<int> closed;  // the standard streams closed before the start
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedStreams : public testing::TestWithParam<ClosedCase> {};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What the child found, as its exit code: 0 all well, 10 + n stream n not
// open, 20 + n stream n open elsewhere than on the null device (or, for one
// left open, no longer on the pipe it had), 30 + n a file opened afterwards
// took stream n's number, 40 + n stream n takes no write.
int StartWith(const std::vector<int>& closed) {
    struct stat null {};
    if (::stat("/dev/null", &null) != 0) return 1;
    int pipes[3][2];
    struct stat kept[3]{};
    for (int fd = 0; fd < 3; ++fd) {
        // Each open stream on a pipe of its own, so that what it was can be told.
        if (::pipe(pipes[fd]) != 0) return 2;
        if (::dup2(pipes[fd][fd == 0 ? 0 : 1], fd) != fd || ::fstat(fd, &kept[fd]) != 0) return 3;
    }
    for (const int fd : closed) ::close(fd);
    platform::OpenClosedStandardStreams();
    const int file = ::open("/dev/zero", O_RDONLY);
    if (file >= 0 && file <= 2) return 30 + file;
    for (int fd = 0; fd < 3; ++fd) {
        struct stat now {};
        if (::fstat(fd, &now) != 0) return 10 + fd;
        const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
        if (wasClosed ? !(S_ISCHR(now.st_mode) && now.st_rdev == null.st_rdev) : !SameFile(now, kept[fd]))
            return 20 + fd;
        if (fd > 0 && wasClosed && ::write(fd, "x", 1) != 1) return 40 + fd;
    }
    return 0;
}

TEST_P(ClosedStreams, AreOnTheNullDeviceBeforeAnythingTakesTheirNumbers) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(StartWith(GetParam().closed));
    int status = 0;
    const bool ended = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) != 0; });
    if (!ended) ::kill(pid, SIGKILL);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ClosedStreams,
                         testing::Values(ClosedCase{"NoneClosed", {}}, ClosedCase{"ErrorClosed", {2}},
                                         ClosedCase{"InputClosed", {0}}, ClosedCase{"InputAndErrorClosed", {0, 2}},
                                         ClosedCase{"OutputAndErrorClosed", {1, 2}},
                                         ClosedCase{"AllClosed", {0, 1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
