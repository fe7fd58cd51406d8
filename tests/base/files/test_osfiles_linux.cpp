// The file layer where Linux alone can go: links, pipes, permissions
// checked as another user, writes cut short by a size limit or a full disk,
// processes killed and run side by side.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <set>

#include "history/append.h"
#include "support/filefaults.h"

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

// The names the work files of f.txt got in the folder while `saves` ran, as
// inotify saw them made: a save's new file is named only for the moment of
// its rename.
std::vector<std::string> WorkNamesMadeBy(const fs::path& folder, const std::function<void()>& saves) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) return {};
    saves();
    std::vector<std::string> names;
    alignas(inotify_event) char events[1 << 16];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            const std::string name = e->len ? e->name : "";
            if (name.rfind(".f.txt.new", 0) == 0) names.push_back(name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    ::close(watch);
    return names;
}

// The part of a work name nobody can know beforehand: what follows
// ".f.txt.new<process>-", for the process given; empty when the name is not
// of that form.
std::string TailOf(const std::string& name, const std::string& process) {
    const std::string prefix = ".f.txt.new" + process + "-";
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : "";
}

// A work name must be nobody's guess, or another user of a shared folder
// could put a link or a file of his under it first: no two saves use the
// same one, in one process or in processes started afresh, and its tail is
// twelve letters and digits, each drawn from all 36.
TEST_F(TextFiles, WorkNamesAreNobodysGuess) {
    constexpr int kSaves = 100;
    const std::vector<std::string> mine = WorkNamesMadeBy(Root(), [this] {
        for (int i = 0; i < kSaves; ++i) ASSERT_TRUE(SaveLines({std::to_string(i)}, P("f.txt")));
    });
    ASSERT_EQ(mine.size(), static_cast<std::size_t>(kSaves));
    std::set<std::string> tails;
    std::vector<std::set<char>> drawn(12);
    for (const std::string& name : mine) {
        const std::string tail = TailOf(name, std::to_string(::getpid()));
        ASSERT_EQ(tail.size(), 12u) << name;
        for (std::size_t i = 0; i < tail.size(); ++i) {
            ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(tail[i])) || (tail[i] >= 'a' && tail[i] <= 'z'))
                << name;
            drawn[i].insert(tail[i]);
        }
        EXPECT_TRUE(tails.insert(tail).second) << "a second save named its file " << name;
    }
    std::set<char> all;
    for (const std::set<char>& place : drawn) {
        EXPECT_GE(place.size(), 20u) << "a place of the tail takes few values";
        all.insert(place.begin(), place.end());
    }
    EXPECT_EQ(all.size(), 36u);

    // Fresh processes: whatever each starts from, it is not what another did.
    const std::vector<std::string> theirs = WorkNamesMadeBy(Root(), [this] {
        for (int i = 0; i < 4; ++i) ASSERT_EQ(RunChild({"save", P("f.txt").string()}), 1);
    });
    ASSERT_EQ(theirs.size(), 4u);
    for (const std::string& name : theirs) {
        const std::string process = name.substr(10, name.find('-') - 10);
        const std::string tail = TailOf(name, process);
        ASSERT_EQ(tail.size(), 12u) << name;
        EXPECT_TRUE(tails.insert(tail).second) << "another process named its file as one before: " << name;
    }
}

// Nor is the process's number a way to the name: two processes of the same
// number (each the first of a namespace of its own) name their files apart.
TEST_F(TextFiles, ProcessesOfOneNumberNameTheirWorkFilesApart) {
    const auto saveAsFirstProcess = [this] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::unshare(CLONE_NEWPID) != 0) ::_exit(100);
            const pid_t first = ::fork();
            if (first == 0) {
                ::execl(FILECHILD_PATH, FILECHILD_PATH, "save", P("f.txt").c_str(), nullptr);
                ::_exit(127);
            }
            int status = 0;
            if (first < 0 || ::waitpid(first, &status, 0) != first || !WIFEXITED(status)) ::_exit(101);
            ::_exit(WEXITSTATUS(status));
        }
        return WaitChild(pid);
    };
    int answers[2] = {};
    const std::vector<std::string> names = WorkNamesMadeBy(Root(), [&] {
        for (int& answer : answers) answer = saveAsFirstProcess();
    });
    if (answers[0] == 100) GTEST_SKIP() << "no process namespace of our own here (needs root)";
    ASSERT_EQ(answers[0], 1);
    ASSERT_EQ(answers[1], 1);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(TailOf(names[0], "1").size(), 12u) << names[0];
    EXPECT_EQ(TailOf(names[1], "1").size(), 12u) << names[1];
    EXPECT_NE(names[0], names[1]);
}

// --- A write that fails half-way: a size limit stands in for a full disk.

struct LimitCase {
    const char* name;
    const char* mode;
    std::string before;
    std::vector<std::string> args;  // limit, then what the mode needs
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class FailingWrite : public TextFiles, public testing::WithParamInterface<LimitCase> {};

TEST_P(FailingWrite, LeavesTheFileAsItWasAndSaysSo) {
    const LimitCase& c = GetParam();
    Write("f.txt", c.before);
    std::vector<std::string> args = {c.mode, P("f.txt").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunChild(args), 0);  // a save answers false; an append has no answer
    EXPECT_EQ(Read("f.txt"), c.before);
    EXPECT_EQ(NamesIn(Root()), std::vector<std::string>{"f.txt"});  // no half-written copy left beside it
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailingWrite,
    testing::Values(
        // Content far below any write buffer: the failure shows only when it is flushed.
        LimitCase{"SmallSave", "save", kSettings69, {"100", "3", "40"}},
        LimitCase{"SaveOfTwentyKilobytes", "save", kSettings69, {"4096", "10", "2000"}},
        LimitCase{"AppendToAFiveKilobyteHistory", "append-one", HistoryOf(4998), {"5000"}},
        LimitCase{"AppendToAHistoryWithoutFinalBreak", "append-one", HistoryOf(4998) + "tail", {"5010"}}),
    [](const auto& info) { return info.param.name; });

// --- A real file system that is full.

TEST_F(FullDisk, SettingsSaveKeepsTheOldFileAndAnswersFalse) {
    Write("disk\\Программа.ini"_w, kSettings69);
    const LineList changed = {Text("[Настройки пользователя программы]"_w), "Count=40", "minSek=500", "interv=700"};
    Fill();
    EXPECT_FALSE(SaveLines(changed, P("disk\\программа.INI"_w)));
    EXPECT_EQ(Read("disk\\Программа.ini"_w), kSettings69);
    fs::remove(Os("disk\\filler"));
    EXPECT_TRUE(SaveLines(changed, P("disk\\программа.INI"_w)));  // and with room, it is saved
    EXPECT_EQ(Read("disk\\Программа.ini"_w), ListText(changed));
}

// --- A folder the player may not add to, with files the player may write.

TEST_F(ReadOnlyFolder, AWritableFileIsSavedInPlace) {
    EXPECT_EQ(RunChild({"nobody", "save", P("ro\\f.txt").string()}), 1);
    EXPECT_EQ(Read("ro\\f.txt"), "new\r\n");
    EXPECT_EQ(NamesIn(Os("ro")), std::vector<std::string>{"f.txt"});
}

TEST_F(ReadOnlyFolder, WhatCannotClearFailsAtOnce) {
    fs::permissions(Os("ro\\f.txt"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const int failed = 10 + static_cast<int>(platform::FileStatus::Failed);
    EXPECT_EQ(RunChild({"nobody", "replace-status", P("ro\\f.txt").string()}), failed);       // read-only file
    EXPECT_EQ(RunChild({"nobody", "replace-status", P("ro\\new.txt").string()}), failed);     // no new file allowed
    EXPECT_EQ(RunChild({"nobody", "replace-status", P("nowhere\\f.txt").string()}), failed);  // no such folder
    EXPECT_EQ(Read("ro\\f.txt"), "old\r\n");
}

}  // namespace
