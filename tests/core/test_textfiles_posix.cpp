// The text files where POSIX alone can go: links, pipes, permissions
// checked as another user, processes killed and run side by side.
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "history/append.h"
#include "support/appenders.h"
#include "support/filefixture.h"

namespace {

TEST_F(TextFiles, HiddenAndLinkedFilesCountPipesAndDanglingLinksDoNot) {
    Write(".hidden", "x");
    Write("real.txt", "x");
    fs::create_symlink(Os("real.txt"), Os("link.txt"));
    fs::create_symlink(Os("gone.txt"), Os("dangling.txt"));
    ASSERT_EQ(::mkfifo(Os("pipe.txt").c_str(), 0600), 0);
    EXPECT_TRUE(FileExistsNoCase(P(".HIDDEN")));
    EXPECT_TRUE(FileExistsNoCase(P("LINK.txt")));
    EXPECT_FALSE(FileExistsNoCase(P("dangling.txt")));
    EXPECT_FALSE(FileExistsNoCase(P("pipe.txt")));
}

TEST_F(TextFiles, SavingThroughALinkKeepsTheLink) {
    fs::create_directory(Root() / "real");
    Write("real\\target.txt", "old\r\n");
    fs::create_symlink(Os("real\\target.txt"), Os("link.txt"));
    EXPECT_TRUE(SaveLines({"new"}, P("link.txt")));
    history::AppendLine(P("link.txt"), "more");
    EXPECT_TRUE(fs::is_symlink(Os("link.txt")));
    EXPECT_EQ(Read("real\\target.txt"), "new\r\nmore\r\n");
}

TEST_F(TextFiles, AReadOnlyFolderLeavesTheOldFileAndAnswersFalse) {
    fs::create_directory(Root() / "ro");
    Write("ro\\f.txt", "old\r\n");
    fs::permissions(Root() / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(RunChild({"nobody", "save", P("ro\\f.txt").string()}), 0);
    EXPECT_EQ(Read("ro\\f.txt"), "old\r\n");
    fs::permissions(Root() / "ro", fs::perms::owner_all);
}

TEST_F(TextFiles, AppendLineNeverWritesIntoAPipe) {
    ASSERT_EQ(::mkfifo(Os("pipe.txt").c_str(), 0600), 0);
    history::AppendLine(P("pipe.txt"), "x");
    EXPECT_TRUE(fs::is_fifo(Os("pipe.txt")));
    EXPECT_TRUE(OccupiedByNonFile(P("pipe.txt")));
}

TEST_F(TextFiles, AppendLineSkipsAFileItCannotRead) {
    Write("h.txt", "old\r\n");
    fs::permissions(Os("h.txt"), fs::perms::none);
    EXPECT_EQ(RunChild({"nobody", "append-one", P("h.txt").string()}), 0);
    fs::permissions(Os("h.txt"), fs::perms::owner_all);
    EXPECT_EQ(Read("h.txt"), "old\r\n");
}

// A save killed at any moment leaves one of the saved versions, whole: the
// last one that answered or the one after it, and beside it at most the work
// file of the save that was cut short. Each round kills the child only once
// it has said that a save answered, so that on a busy machine, where it may
// take long to start, the kill lands later, never before the first save: a
// round that saved has also cleared what the round before it left.
TEST_F(TextFiles, KilledSavesNeverLeaveAPartialFile) {
    const fs::path path = P("grow.txt");
    std::mt19937 rng(12345);
    for (int round = 0; round < 30; ++round) {
        int report[2];
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(report[1], STDOUT_FILENO);
            ::execl(FILECHILD_PATH, FILECHILD_PATH, "grow", path.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(report[1]);
        ::fcntl(report[0], F_SETFL, O_NONBLOCK);
        std::string said;  // the numbers of the versions saved, a line each
        bool ended = false;
        const auto listen = [&] {
            char buffer[256];
            ssize_t n;
            while ((n = ::read(report[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<std::size_t>(n));
            ended = ended || n == 0;
        };
        const bool saved = WaitUntil([&] {
            listen();
            return ended || said.find('\n') != std::string::npos;
        });
        if (saved && !ended) ::usleep(rng() % 20000);  // somewhere in one of the saves that follow
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const bool heard = WaitUntil([&] {  // the child is gone: what it said ends here
            listen();
            return ended;
        });
        ::close(report[0]);
        ASSERT_TRUE(heard) << "round " << round << ": the child's report stays open after it died";
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended by itself, exit code "
                                         << WEXITSTATUS(status) << " (1: a save answered false)";
        ASSERT_TRUE(saved && !said.empty())
            << "round " << round << ": no save answered within " << kPatience.count() << " ms";

        const std::size_t last = std::stoul(said.substr(said.rfind('\n', said.size() - 2) + 1));
        const std::string bytes = Read("grow.txt");
        LineList lines;
        SetListText(lines, bytes);
        ASSERT_EQ(NormalizedListText(bytes), bytes) << "round " << round << ": torn file";
        ASSERT_TRUE(lines.size() == last || lines.size() == last + 1)
            << "round " << round << ": " << lines.size() << " lines after version " << last << " was saved";
        for (std::size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines[i], std::to_string(i + 1) + ":" + std::string(2000, 'x')) << "round " << round;
        // Only the file, and at most this child's work file.
        const std::string mine = ".grow.txt.new" + std::to_string(pid) + "-";
        std::vector<std::string> others;
        for (const std::string& name : NamesIn(Root()))
            if (name != "grow.txt") others.push_back(name);
        ASSERT_LE(others.size(), 1u) << "round " << round << ": " << others.size() << " files beside the saved one";
        if (!others.empty()) EXPECT_EQ(others[0].rfind(mine, 0), 0u) << "round " << round << ": " << others[0];
    }
}

// A save killed after its new file got a name leaves that file; the next
// save clears it, but never the work file of a copy that still runs.
TEST_F(TextFiles, ASaveClearsWhatAKilledSaveLeftAndNothingElse) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const pid_t running = ::fork();
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string left = ".f.txt.new" + std::to_string(gone) + "-n0";
    const std::string living = ".f.txt.new" + std::to_string(running) + "-n0";
    const std::string otherFiles = ".g.txt.new" + std::to_string(gone) + "-n0";
    for (const std::string& name : {left, living, otherFiles}) Write(name, "1:x\r\n");
    std::vector<std::string> kept = {"f.txt", living, otherFiles};
    std::sort(kept.begin(), kept.end());

    EXPECT_TRUE(SaveLines({"new"}, P("f.txt")));
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);

    EXPECT_EQ(Read("f.txt"), "new\r\n");
    EXPECT_EQ(NamesIn(Root()), kept);
}

// Asking whether the folder takes the files, as the start and --results do,
// puts no name in it, not even for a moment: a program killed while it asks
// leaves nothing behind.
TEST_F(TextFiles, AskingWhetherAFolderTakesFilesNamesNothing) {
    const int nameless = ::open(Root().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (nameless < 0) GTEST_SKIP() << "this file system has no nameless files";
    ::close(nameless);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, Root().c_str(), IN_CREATE | IN_MOVED_TO), 0);
    EXPECT_TRUE(platform::FolderTakesNewFiles(Root()));
    char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events), -1);  // no event: nothing was named
    ::close(watch);
    EXPECT_TRUE(NamesIn(Root()).empty());
}

TEST_F(TextFiles, TwoProcessesAppendingLoseNoLine) {
    AppendSideBySide(P("История.txt"_w), {"A", "B"}, 500, [](const fs::path& file, const std::string& tag, int count) {
        const pid_t child = StartChild({"append", file.string(), tag, std::to_string(count)});
        return WaitForChild([child] { return WaitChild(child); });
    });
}

}  // namespace
