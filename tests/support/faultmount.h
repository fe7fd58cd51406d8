// A faultfs mount for a test (support/faultfs.c): a folder passed through
// at another, with the faults the test turns on and off as its program runs.
// The test's target needs FAULTFS_PATH, the faultfs program.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/waits.h"

// Why this machine cannot mount a FUSE file system; empty when it can.
inline std::string FuseUnavailable() {
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) return "/dev/fuse cannot be opened here (" + std::string(std::strerror(errno)) + ")";
    ::close(fuse);
    return {};
}

class FaultMount {
public:
    // Mounts source at mountpoint; the control file and the log of the faults
    // answered go into work, which must be outside both. allow_other lets
    // another user in (root mounts it, or /etc/fuse.conf allows it).
    FaultMount(std::filesystem::path source, std::filesystem::path mountpoint, std::filesystem::path work,
               bool allowOther = true)
        : mountpoint_(std::move(mountpoint)), control_(work / "faultfs.control"), log_(work / "faultfs.log") {
        SetFaults("");
        std::vector<std::string> args{FAULTFS_PATH, source.string(), mountpoint_.string()};
        if (allowOther) args.insert(args.end(), {"-o", "allow_other"});
        // Without -f, faultfs answers once the mount stands, and stays in the background.
        const int status = Run(args, {"FAULTFS_CONTROL=" + control_.string(), "FAULTFS_LOG=" + log_.string()});
        if (status != 0) {
            error_ = "faultfs " + source.string() + " " + mountpoint_.string() + " answered " + std::to_string(status);
            return;
        }
        struct statfs fs {};
        constexpr long kFuseMagic = 0x65735546;
        if (::statfs(mountpoint_.c_str(), &fs) != 0 || fs.f_type != kFuseMagic) {
            error_ = "faultfs answered, but " + mountpoint_.string() + " is no FUSE mount";
            return;
        }
        mounted_ = true;
    }
    ~FaultMount() { Unmount(); }
    FaultMount(const FaultMount&) = delete;
    FaultMount& operator=(const FaultMount&) = delete;

    // Empty when the mount stands, else what went wrong.
    const std::string& Error() const { return error_; }
    // The control file: SetFaults replaces it, a test may also edit it in place.
    const std::filesystem::path& Control() const { return control_; }

    // The faults in force from now on, "CALL ERROR [PATTERN]" a line
    // ("fsync EIO\n"); "" for none. The control file is replaced whole, so
    // that faultfs never reads half of it.
    void SetFaults(const std::string& lines) const {
        const std::filesystem::path next = control_.string() + ".next";
        std::ofstream(next, std::ios::binary | std::ios::trunc) << lines;
        std::filesystem::rename(next, control_);
    }

    // The faults answered so far, one a line: "CALL ERROR PATH", the path
    // inside the mount.
    std::string Answered() const {
        std::ifstream in(log_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // False when the mount would not go; a folder still in use keeps it until
    // the last user leaves.
    bool Unmount() {
        if (!mounted_) return true;
        const std::string where = mountpoint_.string();
        int answer = 0;
        bool gone = WaitUntil(
                        [&] {
                            answer = Run({"fusermount3", "-u", "-q", where});
                            return answer == 0 || answer == 127;
                        },
                        std::chrono::milliseconds(10000)) &&
                    answer == 0;
        // Root needs no fusermount3; anyone may leave the mount to go when its last user does.
        if (!gone && answer != 127) gone = Run({"fusermount3", "-u", "-z", "-q", where}) == 0;
        if (!gone) gone = ::umount2(where.c_str(), MNT_DETACH) == 0;
        mounted_ = !gone;
        return gone;
    }

private:
    // Runs a program to its end; its exit code, -1 when it did not exit, 127
    // when it could not start. One still running after the patience is killed.
    static int Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (std::string& e : env) ::putenv(e.data());
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        if (pid < 0) return -1;
        int status = 0;
        const bool ended = WaitUntil([&] {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            return r != 0 && !(r < 0 && errno == EINTR);
        });
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path mountpoint_, control_, log_;
    std::string error_;
    bool mounted_ = false;
};
