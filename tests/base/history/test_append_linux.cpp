// The history's appends where Linux alone can go: pipes, files the player
// may not read, full disks, a folder the player may not add to, and other
// copies of the program holding the folder's turn or appending side by side.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "history/append.h"
#include "support/appenders.h"
#include "support/filefaults.h"

namespace {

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

// --- A real file system that is full.

TEST_F(FullDisk, HistoryAppendKeepsEveryOldByte) {
    // Two whole pages: the line would need a third, which the disk has not.
    const std::string before = HistoryOf(8184);
    ASSERT_EQ(before.size(), 8184u);
    Write("disk\\История.txt"_w, before);
    Fill();
    history::AppendLine(P("disk\\История.txt"_w), "   Поражение!"_w);
    EXPECT_EQ(Read("disk\\История.txt"_w), before);
    fs::remove(Os("disk\\filler"));
    history::AppendLine(P("disk\\История.txt"_w), "   Поражение!"_w);
    EXPECT_EQ(Read("disk\\История.txt"_w), before + Text("   Поражение!\r\n"_w));
}

// Room for the line, not for a whole new copy of the history: the line is
// added at the end in place rather than lost.
TEST_F(FullDisk, AHistoryLargerThanTheFreeSpaceStillGetsItsLine) {
    const std::string before = HistoryOf(40000);
    Write("disk\\История.txt"_w, before);
    Fill(16384);
    history::AppendLine(P("disk\\История.txt"_w), "   Поражение!"_w);
    EXPECT_EQ(Read("disk\\История.txt"_w), before + Text("   Поражение!\r\n"_w));
    EXPECT_EQ(NamesIn(Os("disk")).size(), 2u);  // the history and the filler: no copy left beside them
}

// --- A folder the player may not add to, with files the player may write.

TEST_F(ReadOnlyFolder, AWritableFileGetsItsLineWithoutALockFile) {
    EXPECT_EQ(RunChild({"nobody", "append-one", P("ro\\f.txt").string()}), 0);
    EXPECT_EQ(Read("ro\\f.txt"), "old\r\nnew\r\n");
    EXPECT_EQ(NamesIn(Os("ro")), std::vector<std::string>{"f.txt"});
}

// --- Other copies of the program at the same files.

TEST_F(OtherCopy, AnAppendWaitsForTheOtherCopysTurn) {
    Write("История.txt"_w, "old\r\n");
    HoldFolder(history::kLongestTurnMs / 3);
    EXPECT_TRUE(history::AppendLine(P("История.txt"_w), "mine"));
    EXPECT_EQ(Read("История.txt"_w), "old\r\nmine\r\n");
    EXPECT_EQ(WaitHolder(), 0);
}

// A copy stopped in its turn, or somebody else holding the folder: the
// append gives up, the file as it was, and says so.
TEST_F(OtherCopy, AnAppendGivesUpAFolderHeldLongerThanAnyTurn) {
    Write("История.txt"_w, "old\r\n");
    const std::string release = Os("release").string();
    HoldFolder(release);
    EXPECT_FALSE(history::AppendLine(P("История.txt"_w), "mine"));
    EXPECT_EQ(Read("История.txt"_w), "old\r\n");
    std::ofstream(release) << "go";
    EXPECT_EQ(WaitHolder(), 0);
}

TEST_F(OtherCopy, AnAppendThatMayNotWaitLeavesTheFileForLater) {
    Write("История.txt"_w, "old\r\n");
    HoldFolder(1000);
    EXPECT_EQ(history::AppendLineUnlessBusy(P("История.txt"_w), "mine", 20), history::Appended::Busy);
    EXPECT_EQ(Read("История.txt"_w), "old\r\n");
    WaitHolder();
    EXPECT_EQ(history::AppendLineUnlessBusy(P("История.txt"_w), "mine", 20), history::Appended::Yes);
    EXPECT_EQ(Read("История.txt"_w), "old\r\nmine\r\n");
}

TEST_F(OtherCopy, AKilledCopyHoldsNothing) {
    HoldFolder(60000);
    ::kill(holder_, SIGKILL);
    WaitHolder();
    EXPECT_EQ(history::AppendLineUnlessBusy(P("История.txt"_w), "mine", 0), history::Appended::Yes);
    EXPECT_EQ(Read("История.txt"_w), "mine\r\n");
}

TEST_F(TextFiles, NothingUnderAnOldLockFileNameIsFollowedOrWaitedFor) {
    fs::create_directory(Os("elsewhere"));
    fs::create_symlink(Os("elsewhere\\planted"), Os("История.txt.lock"_w));
    fs::create_directory(Os("h.txt.lock"));
    history::AppendLine(P("История.txt"_w), "one");
    history::AppendLine(P("h.txt"), "two");
    EXPECT_EQ(Read("История.txt"_w), "one\r\n");
    EXPECT_EQ(Read("h.txt"), "two\r\n");
    EXPECT_FALSE(fs::exists(Os("elsewhere\\planted")));
}

TEST_F(TextFiles, TwoProcessesAppendingLoseNoLine) {
    AppendSideBySide(P("История.txt"_w), {"A", "B"}, 500, [](const fs::path& file, const std::string& tag, int count) {
        const pid_t child = StartChild({"append", file.string(), tag, std::to_string(count)});
        return WaitForChild([child] { return WaitChild(child); });
    });
}

}  // namespace
