// The POSIX file tests: the portable folder fixture, and the helper
// program they run in a second process (as another user, with limits).
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>

#include "support/folderfixture.h"
#include "support/waits.h"

// Starts the helper program and goes on.
inline pid_t StartChild(std::vector<std::string> args, const std::string& program = FILECHILD_PATH) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// The child's exit code, or -1 when it did not exit. A child that still runs
// after the patience is a test failure, and is killed.
inline int WaitChild(pid_t pid) {
    int status = 0;
    const bool ended = WaitUntil([&] {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r != 0 && !(r < 0 && errno == EINTR);
    });
    if (!ended) {
        ADD_FAILURE() << "child " << pid << " still ran after " << kPatience.count() << " ms; killed";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The group a shared games folder belongs to.
inline constexpr gid_t kGamesGroup = 60;

// Runs the work in a child process as the user (with the games group alone;
// root stays root), and answers its exit status; 100 when the child could
// not become the user, 200 when it did not exit.
inline int RunAs(uid_t uid, const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const gid_t groups[] = {kGamesGroup};
        if (uid != 0 && (::setgroups(1, groups) != 0 || ::setgid(kGamesGroup) != 0 || ::setuid(uid) != 0)) ::_exit(100);
        ::_exit(work());
    }
    const int code = WaitChild(pid);
    return code < 0 ? 200 : code;
}

// Runs the helper program; its exit code, or -1 when it did not exit.
inline int RunChild(std::vector<std::string> args, const std::string& program = FILECHILD_PATH) {
    return WaitChild(StartChild(std::move(args), program));
}

// The names in a folder of the fixture's (the fixture's own when empty), sorted.
inline std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
