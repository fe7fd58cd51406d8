// The player's files against what the world does to them: a full disk,
// folders the program may not write or cannot spell, huge files, and other
// copies of the program. Each row says what must be on disk afterwards.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "history/append.h"
#include "support/filefixture.h"
#include "text/letters.h"

namespace {

constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

// A history of about 5 KB, as a few dozen games leave it.
std::string History(std::size_t bytes) {
    std::string h;
    while (h.size() < bytes) h += Text("   Победа!\r\n"_w);
    return h;
}

const std::string kSettings69("[Настройки пользователя программы]\r\nCount=6\r\nminSek=300\r\ninterv=300\r\n"_w);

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

INSTANTIATE_TEST_SUITE_P(Table, FailingWrite,
                         testing::Values(
                             // Content far below any write buffer: the failure shows only when it is flushed.
                             LimitCase{"SmallSave", "save", kSettings69, {"100", "3", "40"}},
                             LimitCase{"SaveOfTwentyKilobytes", "save", kSettings69, {"4096", "10", "2000"}},
                             LimitCase{"AppendToAFiveKilobyteHistory", "append-one", History(4998), {"5000"}},
                             LimitCase{
                                 "AppendToAHistoryWithoutFinalBreak", "append-one", History(4998) + "tail", {"5010"}}),
                         [](const auto& info) { return info.param.name; });

// --- A real file system that is full.

class FullDisk : public TextFiles {
protected:
    void SetUp() override {
        TextFiles::SetUp();
        fs::create_directory(Os("disk"));
        if (::mount("tmpfs", Os("disk").c_str(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(Os("disk").c_str(), MNT_DETACH);
        TextFiles::TearDown();
    }
    // Takes every free byte of the disk but the given number (whole pages).
    void Fill(std::uintmax_t leave = 0) const {
        std::ofstream filler(Os("disk\\filler"), std::ios::binary);
        const std::string block(4096, 'z');
        while (filler.write(block.data(), block.size())) filler.flush();
        filler.close();
        // What a block-sized write leaves free, byte by byte.
        std::FILE* f = std::fopen(Os("disk\\filler").c_str(), "ab");
        std::setvbuf(f, nullptr, _IONBF, 0);
        while (std::fputc('z', f) != EOF) {}
        std::fclose(f);
        if (leave > 0) fs::resize_file(Os("disk\\filler"), fs::file_size(Os("disk\\filler")) - leave);
    }
    bool mounted_ = false;
};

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

TEST_F(FullDisk, HistoryAppendKeepsEveryOldByte) {
    // Two whole pages: the line would need a third, which the disk has not.
    const std::string before = History(8184);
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
    const std::string before = History(40000);
    Write("disk\\История.txt"_w, before);
    Fill(16384);
    history::AppendLine(P("disk\\История.txt"_w), "   Поражение!"_w);
    EXPECT_EQ(Read("disk\\История.txt"_w), before + Text("   Поражение!\r\n"_w));
    EXPECT_EQ(NamesIn(Os("disk")).size(), 2u);  // the history and the filler: no copy left beside them
}

// --- Folders whose names Windows-1251 cannot spell, or that hold a backslash.

struct FolderCase {
    const char* name;
    const char* folder;  // UTF-8, as the system spells it
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class OddFolder : public TextFiles, public testing::WithParamInterface<FolderCase> {};

TEST_P(OddFolder, TheFilesLandBesideTheProgram) {
    const fs::path folder = Root() / fs::path(GetParam().folder);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);
    const fs::path program = folder / "kvadriks";
    fs::copy_file(FILECHILD_PATH, program);
    EXPECT_EQ(RunChild({"nobody", "start-here", "-"}, program.string()), 0);
    std::ifstream history(folder / platform::OsName("История.txt"_w), std::ios::binary);
    std::stringstream s;
    s << history.rdbuf();
    EXPECT_EQ(s.str(), "here\r\n");
    EXPECT_TRUE(fs::exists(folder / platform::OsName("Программа.ini"_w)));
}

INSTANTIATE_TEST_SUITE_P(Table, OddFolder,
                         testing::Values(FolderCase{"UUmlaut", "Spiele für alle"}, FolderCase{"EAcute", "café"},
                                         FolderCase{"NTilde", "niño"}, FolderCase{"Chinese", "游戏"},
                                         FolderCase{"Backslash", "x\\y"}, FolderCase{"Nested", "ü/游戏 x\\y"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A folder the player may not add to, with files the player may write.

class ReadOnlyFolder : public TextFiles {
protected:
    void SetUp() override {
        TextFiles::SetUp();
        fs::create_directory(Os("ro"));
        Write("ro\\f.txt", "old\r\n");
        fs::permissions(Os("ro\\f.txt"), fs::perms::all);
        fs::permissions(Os("ro"), kReadOnlyFolder);
    }
    void TearDown() override {
        fs::permissions(Os("ro"), fs::perms::all);
        TextFiles::TearDown();
    }
};

TEST_F(ReadOnlyFolder, AWritableFileIsSavedInPlace) {
    EXPECT_EQ(RunChild({"nobody", "save", P("ro\\f.txt").string()}), 1);
    EXPECT_EQ(Read("ro\\f.txt"), "new\r\n");
    EXPECT_EQ(NamesIn(Os("ro")), std::vector<std::string>{"f.txt"});
}

TEST_F(ReadOnlyFolder, AWritableFileGetsItsLineWithoutALockFile) {
    EXPECT_EQ(RunChild({"nobody", "append-one", P("ro\\f.txt").string()}), 0);
    EXPECT_EQ(Read("ro\\f.txt"), "old\r\nnew\r\n");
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

// --- A shared sticky folder (as /tmp is), the files another user's but
// writable by all: no rename may replace them, yet they can be written.

class StickyFolder : public TextFiles {
protected:
    void SetUp() override {
        TextFiles::SetUp();
        fs::create_directory(Os("shared"));
        fs::create_directory(Os("home"));
        fs::permissions(Os("home"), fs::perms::all);
        Write("shared\\Программа.ini"_w, kSettings69);
        Write("shared\\История.txt"_w, "old\r\n");
        constexpr fs::perms kEverybodyWrites = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                               fs::perms::group_write | fs::perms::others_read |
                                               fs::perms::others_write;
        fs::permissions(Os("shared\\Программа.ini"_w), kEverybodyWrites);
        fs::permissions(Os("shared\\История.txt"_w), kEverybodyWrites);
        fs::permissions(Os("shared"), fs::perms::all | fs::perms::sticky_bit);
    }
    int Choose() { return RunChild({"nobody", "choose", Os("shared").string(), Os("home\\kvadriks").string()}); }
};

TEST_F(StickyFolder, SavesAndAppendsWriteTheFilesInPlace) {
    EXPECT_EQ(Choose(), 20);  // kept beside the program, because saving works there
    EXPECT_EQ(RunChild({"nobody", "save", P("shared\\Программа.ini"_w).string()}), 1);
    EXPECT_EQ(RunChild({"nobody", "append-one", P("shared\\История.txt"_w).string()}), 0);
    EXPECT_EQ(Read("shared\\Программа.ini"_w), "new\r\n");
    EXPECT_EQ(Read("shared\\История.txt"_w), "old\r\nnew\r\n");
    EXPECT_EQ(NamesIn(Os("shared")).size(), 2u);  // nothing left beside them
}

TEST_F(StickyFolder, FilesThePlayerMayNotWriteSendThemToTheUsersFolder) {
    fs::permissions(Os("shared\\История.txt"_w),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Choose(), 21);
    EXPECT_EQ(Read("home\\kvadriks\\История.txt"_w), "old\r\n");
}

TEST(RetryFileCall, TriesAgainOnlyWhatMayClear) {
    const struct {
        platform::FileStatus answer;
        int calls;
    } table[] = {{platform::FileStatus::Done, 1},
                 {platform::FileStatus::Failed, 1},
                 {platform::FileStatus::Busy, platform::kFileAttempts}};
    for (const auto& row : table) {
        int calls = 0;
        EXPECT_EQ(platform::RetryFileCall([&] {
                      ++calls;
                      return row.answer;
                  }),
                  row.answer);
        EXPECT_EQ(calls, row.calls);
    }
}

// --- Other copies of the program at the same files.

class OtherCopy : public TextFiles {
protected:
    // Starts a copy that holds the folder's turn for the given time.
    void HoldFolder(int ms) { HoldFolder(std::to_string(ms)); }
    // Or until a file of the given path appears.
    void HoldFolder(const std::string& until) {
        fs::create_directory(Os("copy"));
        holder_ = ::fork();
        if (holder_ == 0) {
            const std::string marker = Os("held").string(), hold = until, folder = Root().string();
            ::execl(FILECHILD_PATH, FILECHILD_PATH, "hold-lock", folder.c_str(), marker.c_str(), hold.c_str(), nullptr);
            ::_exit(127);
        }
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(Os("held")); })) << "the other copy never took the folder";
        fs::remove(Os("held"));
    }
    int WaitHolder() { return WaitChild(holder_); }
    pid_t holder_ = -1;
};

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

// --- The program asked to stop while a line waits for its turn.

struct StopCase {
    const char* name;
    int signal;  // 0: exit(1) from inside, as Qt ends the program when the display goes
    int status;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopWhileALineWaits : public OtherCopy, public testing::WithParamInterface<StopCase> {
protected:
    // A program whose line waits while another copy holds the folder until
    // Release, asked to stop as the case says.
    pid_t StopWithALineWaiting() {
        const StopCase& c = GetParam();
        Write("История.txt"_w, "old\r\n");
        HoldFolder(Os("release").string());
        const pid_t program = StartChild({"queue-then-run", P("История.txt"_w).string(), c.signal ? "run" : "exit"});
        const fs::path queued = P("История.txt"_w).string() + ".queued";
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(queued); })) << "the program never queued its line";
        if (c.signal) ::kill(program, c.signal);
        return program;
    }
    void Release() { std::ofstream(Os("release")) << "go"; }
};

TEST_P(StopWhileALineWaits, TheLineIsWrittenBeforeTheProgramEnds) {
    const pid_t program = StopWithALineWaiting();
    Release();  // the other copy lets go of the folder only now
    EXPECT_EQ(WaitChild(program), GetParam().status);
    EXPECT_EQ(Read("История.txt"_w), "old\r\nwaited\r\n");
    EXPECT_EQ(WaitHolder(), 0);
}

// The folder is never let go: the program still ends, soon, and takes no
// line with it.
TEST_P(StopWhileALineWaits, TheProgramEndsSoonAndKeepsTheLineWhileTheFolderStaysHeld) {
    const pid_t program = StopWithALineWaiting();
    // A few seconds for the turn it waits, and room for a busy machine; the
    // other copy holds the folder for a minute.
    int status = 0;
    const bool ended = WaitUntil([&] { return ::waitpid(program, &status, WNOHANG) == program; },
                                 std::chrono::milliseconds(history::kLongestTurnMs * 8));
    Release();
    if (!ended) WaitChild(program);
    ASSERT_TRUE(ended) << "the program still ran while the folder was held";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == GetParam().status);
    EXPECT_EQ(Read("История.txt"_w), "old\r\nwaited\r\n");
    EXPECT_EQ(WaitHolder(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, StopWhileALineWaits,
                         testing::Values(StopCase{"Logout", SIGTERM, 128 + SIGTERM},
                                         StopCase{"TerminalClosed", SIGHUP, 128 + SIGHUP},
                                         StopCase{"CtrlC", SIGINT, 128 + SIGINT},
                                         StopCase{"DisplayConnectionLost", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// --- Where the files live.

struct PlaceCase {
    const char* name;
    bool programFolderWritable;
    const char* filesBeside;  // "" none, "rw" both writable, "r" both read-only
    bool userFolderWritable;
    std::string userHistoryBefore;  // "-" for none
    int chosen;                     // 20 beside the program, 21 the user's folder, 22 neither
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class FilesPlaceTable : public TextFiles, public testing::WithParamInterface<PlaceCase> {};

TEST_P(FilesPlaceTable, ChoosesOnceAndNeverTouchesTheOriginals) {
    const PlaceCase& c = GetParam();
    fs::create_directory(Os("game"));
    fs::create_directory(Os("home"));
    const fs::perms fileMode =
        std::string(c.filesBeside) == "rw" ? fs::perms::all : fs::perms::owner_read | fs::perms::others_read;
    if (*c.filesBeside) {
        Write("game\\Программа.ini"_w, kSettings69);
        Write("game\\История.txt"_w, "old\r\n");
        fs::permissions(Os("game\\Программа.ini"_w), fileMode);
        fs::permissions(Os("game\\История.txt"_w), fileMode);
    }
    if (c.userHistoryBefore != "-") {
        fs::create_directory(Os("home\\kvadriks"));
        fs::permissions(Os("home\\kvadriks"), fs::perms::all);
        Write("home\\kvadriks\\История.txt"_w, c.userHistoryBefore);
        fs::permissions(Os("home\\kvadriks\\История.txt"_w), fs::perms::all);  // the player's own file
    }
    fs::permissions(Os("game"), c.programFolderWritable ? fs::perms::all : kReadOnlyFolder);
    fs::permissions(Os("home"), c.userFolderWritable ? fs::perms::all : kReadOnlyFolder);

    EXPECT_EQ(RunChild({"nobody", "choose", Os("game").string(), Os("home\\kvadriks").string()}), c.chosen);
    fs::permissions(Os("game"), fs::perms::all);
    fs::permissions(Os("home"), fs::perms::all);

    if (*c.filesBeside) {  // the originals as they were
        EXPECT_EQ(Read("game\\Программа.ini"_w), kSettings69);
        EXPECT_EQ(Read("game\\История.txt"_w), "old\r\n");
    }
    if (c.chosen == 21 && *c.filesBeside) {  // copies, unless the user's folder had its own
        EXPECT_EQ(Read("home\\kvadriks\\История.txt"_w), c.userHistoryBefore == "-" ? "old\r\n" : c.userHistoryBefore);
        EXPECT_EQ(Read("home\\kvadriks\\Программа.ini"_w), kSettings69);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FilesPlaceTable,
                         testing::Values(PlaceCase{"WritableProgramFolder", true, "", true, "-", 20},
                                         PlaceCase{"ReadOnlyFolderWithWritableFiles", false, "rw", true, "-", 20},
                                         PlaceCase{"InstalledWithOldFiles", false, "r", true, "-", 21},
                                         PlaceCase{"CopiedOnlyOnce", false, "r", true, "mine\r\n", 21},
                                         PlaceCase{"InstalledFresh", false, "", true, "-", 21},
                                         PlaceCase{"NowhereToWrite", false, "", false, "-", 22}),
                         [](const auto& info) { return info.param.name; });

// --- The first copy into the user's folder: whole, or not there and tried again.

TEST_F(FullDisk, AFirstCopyThatFailsLeavesNothingAndIsTriedAgain) {
    const std::string settings9("[Настройки пользователя программы]\r\nCount=9\r\nminSek=300\r\ninterv=300\r\n"_w);
    const std::string history = History(20000);
    fs::create_directory(Os("game"));
    Write("game\\Программа.ini"_w, settings9);
    Write("game\\История.txt"_w, history);
    fs::permissions(Os("game"), kReadOnlyFolder);
    fs::create_directory(Os("disk\\kvadriks"));
    fs::permissions(Os("disk\\kvadriks"), fs::perms::all);
    const std::vector<std::string> start = {"nobody", "play-count", Os("game").string(), Os("disk\\kvadriks").string()};
    Fill();

    EXPECT_EQ(RunChild(start), 9);                       // the player's settings, read beside the program
    EXPECT_TRUE(NamesIn(Os("disk\\kvadriks")).empty());  // no empty history, no default settings

    fs::remove(Os("disk\\filler"));
    EXPECT_EQ(RunChild(start), 9);
    EXPECT_EQ(Read("disk\\kvadriks\\Программа.ini"_w), settings9);
    EXPECT_EQ(Read("disk\\kvadriks\\История.txt"_w), history);
    fs::permissions(Os("game"), fs::perms::all);
}

TEST_F(TextFiles, AHistoryOfAnySizeIsCopiedWhole) {
    std::string history = History(platform::kMaxWholeFile + (1 << 20));
    fs::create_directory(Os("game"));
    fs::create_directory(Os("home"));
    Write("game\\История.txt"_w, history);
    fs::permissions(Os("game"), kReadOnlyFolder);
    fs::permissions(Os("home"), fs::perms::all);
    EXPECT_EQ(RunChild({"nobody", "choose", Os("game").string(), Os("home\\kvadriks").string()}), 21);
    fs::permissions(Os("game"), fs::perms::all);
    EXPECT_TRUE(Read("home\\kvadriks\\История.txt"_w) == history);  // no 64 MiB of diff on failure
    EXPECT_EQ(NamesIn(Os("home\\kvadriks")), NamesIn(Os("game")));  // nothing half-made beside it
}

// --- A program folder the system cannot name: never the current folder, never "/".

TEST_F(TextFiles, AProgramTooDeepToNameKeepsItsFilesInTheUsersFolder) {
    const fs::path home = Root() / "home";
    fs::create_directory(home);
    const ScopedEnv xdg("XDG_DATA_HOME", nullptr), homeVar("HOME", home.c_str());
    // Deeper than the longest path the system names: built step by step
    // from inside, as no single call may take such a path.
    fs::create_directory(Os("deep"));
    ASSERT_EQ(::chdir(Os("deep").c_str()), 0);
    const std::string part(250, 'd');
    for (int depth = 0; depth < 20; ++depth)
        ASSERT_TRUE(::mkdir(part.c_str(), 0777) == 0 && ::chdir(part.c_str()) == 0);
    fs::copy_file(FILECHILD_PATH, "kvadriks");

    const int status = RunChild({"start-here", "-"}, "./kvadriks");  // as root: "/" would take a file
    const bool besideTheProgram = fs::exists(platform::OsName("История.txt"_w));
    ASSERT_EQ(::chdir(Root().c_str()), 0);
    EXPECT_EQ(std::system(("rm -rf '" + Os("deep").string() + "'").c_str()), 0);

    EXPECT_EQ(status, 0);
    EXPECT_FALSE(besideTheProgram);
    EXPECT_FALSE(fs::exists(fs::path("/") / platform::OsName("История.txt"_w)));
    EXPECT_FALSE(fs::exists(fs::path("/") / platform::OsName("Программа.ini"_w)));
    EXPECT_EQ(Read("home\\.local\\share\\kvadriks\\История.txt"_w), "here\r\n");
}

// --- Installed or portable: where each run keeps its files.

struct StartAs {
    bool asNobody;
    std::string home;  // HOME, under the fixture's folder; its bytes as they are
};

struct InstallCase {
    const char* name;
    const char* program;  // the program's folder under the fixture's
    const char* entry;    // the desktop entry of an install layout, or ""
    std::vector<StartAs> runs;
    bool beside;  // the files beside the program, or in each run's data folder
};

void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

class InstalledCopy : public TextFiles, public testing::WithParamInterface<InstallCase> {};

TEST_P(InstalledCopy, KeepsTheFilesWhereItsLayoutSays) {
    const InstallCase& c = GetParam();
    const fs::path folder = Root() / c.program;
    fs::create_directories(folder);
    fs::copy_file(FILECHILD_PATH, folder / "kvadriks");
    if (*c.entry) {
        fs::create_directories((Root() / c.entry).parent_path());
        std::ofstream(Root() / c.entry) << "[Desktop Entry]\n";
    }
    // Every folder open to the unprivileged runs, as a user's own would be.
    for (const auto& e : fs::recursive_directory_iterator(Root()))
        if (e.is_directory()) fs::permissions(e.path(), fs::perms::all);

    const ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    for (const StartAs& run : c.runs) {
        const fs::path home = Root() / run.home;
        fs::create_directories(home);
        fs::permissions(home, fs::perms::all);
        const ScopedEnv homeVar("HOME", home.c_str());
        std::vector<std::string> args = {"start-here", "-"};
        if (run.asNobody) args.insert(args.begin(), "nobody");
        ASSERT_EQ(RunChild(args, (folder / "kvadriks").string()), 0) << run.home;
        const fs::path kept = c.beside ? folder : home / ".local/share/kvadriks";
        std::ifstream in(kept / platform::OsName("История.txt"_w), std::ios::binary);
        std::stringstream history;
        history << in.rdbuf();
        EXPECT_EQ(history.str(), c.beside && &run != &c.runs.front() ? "here\r\nhere\r\n" : "here\r\n") << run.home;
    }
    if (!c.beside) EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"kvadriks"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstalledCopy,
    testing::Values(InstallCase{"Portable", "unpacked", "", {{true, "u"}}, true},
                    InstallCase{"BuildTreeWithoutTheLayout", "build/games", "", {{true, "u"}, {true, "u2"}}, true},
                    InstallCase{"SystemPrefixRootThenUser",
                                "usr/local/games",
                                "usr/local/share/applications/org.example.kvadriks.desktop",
                                {{false, "root"}, {true, "player"}},
                                false},
                    InstallCase{"UserPrefix",
                                "player/.local/bin",
                                "player/.local/share/applications/org.example.kvadriks.desktop",
                                {{true, "player"}},
                                false},
                    InstallCase{"HomeNotUtf8",
                                "usr/games",
                                "usr/share/applications/org.example.kvadriks.desktop",
                                {{true, "h\xff"}},
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
