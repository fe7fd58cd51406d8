// Where the files live, as a start chooses it and the player (an ordinary
// user) runs it: folders the program may not write or cannot spell, a
// shared sticky folder, a full disk under the first copy, a program folder
// too deep to name, installed and portable copies.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/filefaults.h"

namespace {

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
    const std::string history = HistoryOf(20000);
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
    std::string history = HistoryOf(platform::kMaxWholeFile + (1 << 20));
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
