// Links somebody else planted where the game keeps its files: in a shared
// folder of a group (sticky, as a games folder is), in a home another user
// can write to. Whoever plays, no byte of a file the link points at may
// change, and the player's own links are still followed. The other user is
// a real second process with a uid of its own.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "history/append.h"
#include "keeping/filesplace.h"
#include "keeping/historylog.h"
#include "keeping/settingsstore.h"
#include "support/filefixture.h"

namespace {

constexpr uid_t kRoot = 0;
constexpr uid_t kNobody = 65534;
constexpr uid_t kIntruder = 4242;  // nobody's account: a uid is all a link's owner needs
constexpr gid_t kGames = kGamesGroup;

// What the player does with the planted name in the shared folder.
enum class Act { Start, Apply, Append, Save };

struct LinkCase {
    const char* name;
    uid_t player;
    const char* planted;  // the game's file the link stands for
    Act act;
    uid_t planter;      // whose link it is
    uid_t folderOwner;  // whose the shared folder is
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class PlantedLink : public TextFiles, public testing::WithParamInterface<LinkCase> {
protected:
    void SetUp() override {
        TextFiles::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to play two users";
        // The shared folder: root's (or another user's), the games group
        // may add to it, and nobody may remove what another made.
        fs::create_directory(Os("shared"));
        ASSERT_EQ(::chown(Os("shared").c_str(), GetParam().folderOwner, kGames), 0);
        fs::permissions(Os("shared"), fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                          fs::perms::others_exec | fs::perms::sticky_bit);
        // A file the intruder may not write, but the player may.
        fs::create_directory(Os("victims"));
        Write("victims\\secret", kSecret);
        ASSERT_EQ(::chown(Os("victims\\secret").c_str(), GetParam().player, GetParam().player), 0);
        fs::permissions(Os("victims\\secret"), fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_EQ(RunAs(GetParam().planter,
                        [this] {
                            return ::symlink(Os("victims\\secret").c_str(),
                                             Os("shared").append(GetParam().planted).c_str());
                        }),
                  0);
    }
    static constexpr const char* kSecret = "only the player writes this\n";
};

int Play(const fs::path& shared, Act act) {
    const fs::path history = shared / platform::OsName("История.txt"_w);
    switch (act) {
        case Act::Start: {  // the game window's making, then the name line
            HistoryLog log(FilesPlace{shared, {}, {}});
            SettingsStore store(log);
            store.Load(shared);
            log.Add("Игрок :> 01.01.2027 10:00:00"_w);
            return 0;
        }
        case Act::Apply: {
            HistoryLog log(history);
            SettingsStore store(log);
            store.Load(shared);
            return store.Apply({"10", "300", "300"}) ? 1 : 0;
        }
        case Act::Append: return history::AppendLine(history, "   Победа!"_w) ? 1 : 0;
        case Act::Save: return SaveLines({"x"}, shared / platform::OsName("Программа.ini"_w)) ? 1 : 0;
    }
    return 2;
}

TEST_P(PlantedLink, ChangesNoByteOfTheFileItPointsAt) {
    const int written = RunAs(GetParam().player, [this] { return Play(Os("shared"), GetParam().act); });
    EXPECT_EQ(Read("victims\\secret"), kSecret);
    EXPECT_NE(written, 1) << "a write through the intruder's link was reported as done";
    EXPECT_LT(written, 100);
    EXPECT_TRUE(fs::is_symlink(Os("shared").append(GetParam().planted)));
}

// Root's links are the system's only in root's own folders: one in another
// user's folder may have been moved there by that user, from wherever root
// made it, to point at what the player may write.
INSTANTIATE_TEST_SUITE_P(
    Table, PlantedLink,
    testing::Values(LinkCase{"RootStartsWithPlantedSettings", kRoot, "Программа.ini", Act::Start, kIntruder, kRoot},
                    LinkCase{"RootStartsWithPlantedHistory", kRoot, "История.txt", Act::Start, kIntruder, kRoot},
                    LinkCase{"RootAppliesSettings", kRoot, "Программа.ini", Act::Apply, kIntruder, kRoot},
                    LinkCase{"RootAppends", kRoot, "История.txt", Act::Append, kIntruder, kRoot},
                    LinkCase{"PlayerAppendsToOwnFile", kNobody, "История.txt", Act::Append, kIntruder, kRoot},
                    LinkCase{"PlayerSavesOverOwnFile", kNobody, "Программа.ini", Act::Save, kIntruder, kRoot},
                    LinkCase{"PlayerAppendsThroughRootsLinkInAnotherUsersFolder", kNobody, "История.txt", Act::Append,
                             kRoot, kIntruder},
                    LinkCase{"PlayerStartsWithRootsLinkInAnotherUsersFolder", kNobody, "Программа.ini", Act::Start,
                             kRoot, kIntruder}),
    [](const auto& info) { return std::string(info.param.name); });

class OtherHands : public TextFiles {
protected:
    void SetUp() override {
        TextFiles::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to play two users";
    }
};

// `su` without `-`: root plays an installed copy with the intruder's HOME.
// Whatever the intruder made of the data folder, no file outside it is
// made or changed, and the start says nothing can be kept.
TEST_F(OtherHands, AnIntrudersHomeSendsNoWriteElsewhere) {
    fs::create_directories(Os("home\\.local\\share"));
    fs::create_directory(Os("rootonly"));
    Write("rootonly\\Программа.ini"_w, "root's own\r\n");
    fs::permissions(Os("rootonly"), fs::perms::owner_all);
    ASSERT_EQ(::chown(Os("home").c_str(), kIntruder, kIntruder), 0);
    ASSERT_EQ(::chown(Os("home\\.local").c_str(), kIntruder, kIntruder), 0);
    ASSERT_EQ(::chown(Os("home\\.local\\share").c_str(), kIntruder, kIntruder), 0);
    ASSERT_EQ(RunAs(kIntruder,
                    [this] { return ::symlink(Os("rootonly").c_str(), Os("home\\.local\\share\\kvadriks").c_str()); }),
              0);

    const FilesPlace place = ChooseFilesPlace(Os("program"), Os("home\\.local\\share\\kvadriks"), true);
    EXPECT_FALSE(place.Kept());
    EXPECT_FALSE(place.warning.empty());
    {
        HistoryLog log(place);
        SettingsStore store(log);
        store.Load(place);
        log.Add("Игрок :> 01.01.2027 10:00:00"_w);
    }
    EXPECT_EQ(NamesIn(Os("rootonly")), std::vector<std::string>{"Программа.ini"});
    EXPECT_EQ(Read("rootonly\\Программа.ini"_w), "root's own\r\n");
}

// The intruder's link on the way to the data folder: no folder is made
// behind it, and nothing is kept.
TEST_F(OtherHands, NoFolderIsMadeBehindAnIntrudersLink) {
    fs::create_directory(Os("home"));
    fs::create_directory(Os("rootonly"));
    fs::permissions(Os("rootonly"), fs::perms::owner_all);
    ASSERT_EQ(::chown(Os("home").c_str(), kIntruder, kIntruder), 0);
    ASSERT_EQ(RunAs(kIntruder, [this] { return ::symlink(Os("rootonly").c_str(), Os("home\\.local").c_str()); }), 0);
    const FilesPlace place = ChooseFilesPlace(Os("program"), Os("home\\.local\\share\\kvadriks"), true);
    EXPECT_FALSE(place.Kept());
    EXPECT_TRUE(NamesIn(Os("rootonly")).empty());
}

// A portable copy in the shared folder with a planted settings file: the
// files go to the player's own folder, and what the link points at is not
// carried there either.
TEST_F(OtherHands, APlantedFileBesideTheProgramIsNeitherKeptNorCopied) {
    fs::create_directory(Os("shared"));
    ASSERT_EQ(::chown(Os("shared").c_str(), kRoot, kGames), 0);
    fs::permissions(Os("shared"), fs::perms::all | fs::perms::sticky_bit);
    Write("secret", "Count=7\r\nthe secret\r\n");
    fs::permissions(Os("secret"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(
        RunAs(kIntruder, [this] { return ::symlink(Os("secret").c_str(), Os("shared\\Программа.ini"_w).c_str()); }), 0);
    const FilesPlace place = ChooseFilesPlace(Os("shared"), Os("mine"), false);
    EXPECT_EQ(place.folder, Os("mine"));
    EXPECT_FALSE(fs::exists(Os("mine\\Программа.ini"_w)));
}

// The player's own link, to keep the history on another disk, is followed:
// its target gets the line, and the link stays a link. So is a link of
// root's in a folder of root's, as the system makes them.
TEST_F(OtherHands, TheOwnersLinksAreFollowed) {
    fs::create_directories(Os("disk"));
    Write("disk\\История.txt"_w, "old\r\n");
    fs::create_directory(Os("mine"));
    ASSERT_EQ(::chown(Os("mine").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(Os("disk").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(Os("disk\\История.txt"_w).c_str(), kNobody, kNobody), 0);
    const int written = RunAs(kNobody, [this] {
        if (::symlink(Os("disk\\История.txt"_w).c_str(), Os("mine\\История.txt"_w).c_str()) != 0) return 2;
        return history::AppendLine(Os("mine\\История.txt"_w), "new") ? 1 : 0;
    });
    EXPECT_EQ(written, 1);
    EXPECT_EQ(Read("disk\\История.txt"_w), "old\r\nnew\r\n");
    EXPECT_TRUE(fs::is_symlink(Os("mine\\История.txt"_w)));

    fs::create_symlink(Os("disk"), Os("system"));  // root's, in root's folder
    fs::permissions(Os("disk\\История.txt"_w), fs::perms::all);
    EXPECT_TRUE(RunAs(kNobody, [this] { return history::AppendLine(Os("system\\История.txt"_w), "more") ? 1 : 0; }) ==
                1);
    EXPECT_EQ(Read("disk\\История.txt"_w), "old\r\nnew\r\nmore\r\n");
}

// The work names a save gives its new file are nobody's guess: an intruder
// who fills the folder with every name the save used to try cannot stop it.
TEST_F(OtherHands, PlantedWorkNamesDoNotStopASave) {
    fs::permissions(Root(), fs::perms::all | fs::perms::sticky_bit);
    Write("Программа.ini"_w, "old\r\n");
    const pid_t player = ::getpid();
    ASSERT_EQ(RunAs(kIntruder,
                    [&] {
                        for (int n = 0; n <= 101; ++n) {
                            const std::string name =
                                ".Программа.ini.new" + std::to_string(player) + "-n" + std::to_string(n);
                            if (::symlink("/nowhere", (Root() / name).c_str()) != 0) return 1;
                        }
                        return 0;
                    }),
              0);
    EXPECT_TRUE(SaveLines({"new"}, Os("Программа.ini"_w)));
    EXPECT_EQ(Read("Программа.ini"_w), "new\r\n");
}

}  // namespace
