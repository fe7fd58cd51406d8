// Files somebody else put where the player keeps his: look-alike names in a
// shared folder, second names (hard links) of the player's own files in
// another user's folder, and the modes of the files the program makes. The
// player and the other user are real processes with uids of their own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "history/append.h"
#include "keeping/filesplace.h"
#include "keeping/historylog.h"
#include "keeping/settingsstore.h"
#include "support/filefixture.h"
#include "text/format.h"
#include "text/letters.h"
#include "text/shown.h"

namespace {

constexpr uid_t kPlayer = 65534;
constexpr uid_t kIntruder = 4242;  // nobody's account: a uid is all a file's owner needs

std::string Settings(int count) {
    return std::string("[Настройки пользователя программы]\r\nCount="_w) + std::to_string(count) +
           "\r\nminSek=300\r\ninterv=300\r\n";
}
const std::string kOldGames("Игрок :> 01.01.2026 10:00:00\r\n   Победа!\r\n"_w);
const std::string kNameLine("Игрок :> 01.01.2027 10:00:00"_w);
const std::string kTheirs("somebody else's\r\n");

// A start as the program makes it, then the name line: the square count it
// plays; what it told the player goes to `told`.
int Start(const fs::path& program, const fs::path& data, const fs::path& told) {
    const FilesPlace place = ChooseFilesPlace(program, data, false);
    std::ofstream(told, std::ios::binary) << place.warning;
    HistoryLog log(place);
    SettingsStore store(log);
    store.Load(place);
    log.Add(kNameLine);
    return store.Values.SquareCount;
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A mode in octal, as ls and chmod spell it.
std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string ModeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? Octal(st.st_mode) : "none";
}

class Strangers : public TextFiles {
protected:
    void SetUp() override {
        TextFiles::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to play two users";
        fs::create_directory(Os("home"));
        Own(Os("home"), kPlayer, 0755);
    }
    static void Own(const fs::path& path, uid_t owner, mode_t mode) {
        ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
    void WriteAs(std::string_view name, const std::string& bytes, uid_t owner, mode_t mode) const {
        Write(name, bytes);
        Own(Os(name), owner, mode);
    }
    // A folder as a group shares it: root's, the games group may add to it,
    // and nobody may remove what another made.
    void MakeSharedFolder(std::string_view name) const {
        fs::create_directory(Os(name));
        ASSERT_EQ(::chown(Os(name).c_str(), 0, kGamesGroup), 0);
        ASSERT_EQ(::chmod(Os(name).c_str(), 01775), 0);
    }
    fs::path DataFolder() const { return Os("home\\.local\\share\\kvadriks"); }
    // What the start told the player, Windows-1251.
    std::string Told() const { return Read("told"); }
};

// ---- Look-alike names ---------------------------------------------------------

// The name with the case of its letters changed where the bits say (bit i:
// the i-th letter), spelt in Windows-1251 as the program spells it.
std::string CaseVariant(std::string name, unsigned bits) {
    int letter = 0;
    for (char& c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (!((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0xC0)) continue;
        if ((bits >> letter++) & 1u) c = static_cast<char>(b ^ 0x20);
    }
    return name;
}

// True when the folder lists an entry of the name but for case before the
// entry of its very spelling.
bool ListedBefore(const fs::path& folder, const std::string& name) {
    const auto entries = platform::ListFolder(folder);
    if (!entries) return false;
    for (const auto& e : *entries)
        if (LowerCp1251(e.name) == LowerCp1251(name)) return e.name != name;
    return false;
}

enum class Plant { File, Link };

struct LookAlikeCase {
    const char* name;
    Plant plant;
};

void PrintTo(const LookAlikeCase& c, std::ostream* os) { *os << c.name; }

// A shared folder with a portable copy's files of the player's (Count=8, two
// old games); the other user plants look-alikes of both names, as many as it
// takes for the listing to give one of each before the player's file.
class LookAlike : public Strangers, public testing::WithParamInterface<LookAlikeCase> {
protected:
    void SetUp() override {
        Strangers::SetUp();
        if (IsSkipped()) return;
        MakeSharedFolder("shared");
        fs::create_directory(Os("theirs"));
        WriteAs("theirs\\settings", Settings(5), kIntruder, 0666);
        WriteAs("theirs\\history", kTheirs, kIntruder, 0666);
        Own(Os("theirs"), kIntruder, 0755);
        WriteAs("shared\\Программа.ini"_w, Settings(8), kPlayer, 0644);
        WriteAs("shared\\История.txt"_w, kOldGames, kPlayer, 0644);
        PlantLookAlikes(std::string("Программа.ini"_w), Os("theirs\\settings"), Settings(5));
        PlantLookAlikes(std::string("История.txt"_w), Os("theirs\\history"), kTheirs);
    }
    void PlantLookAlikes(const std::string& name, const fs::path& target, const std::string& bytes) {
        const int planted = RunAs(kIntruder, [&] {
            for (unsigned bits = 1; bits < 1024; ++bits) {
                const fs::path path = Os("shared") / platform::OsName(CaseVariant(name, bits));
                if (GetParam().plant == Plant::Link) {
                    if (::symlink(target.c_str(), path.c_str()) != 0) return 1;
                } else {
                    std::ofstream(path, std::ios::binary) << bytes;
                    if (::chmod(path.c_str(), 0666) != 0) return 1;
                }
                if (ListedBefore(Os("shared"), name)) return 0;
            }
            return 2;
        });
        ASSERT_NE(planted, 1) << "could not plant";
        if (planted == 2) GTEST_SKIP() << "this file system never lists a look-alike before the player's file";
        ASSERT_EQ(planted, 0);
        for (const auto& e : fs::directory_iterator(Os("shared")))
            if (LowerCp1251(platform::NameInCp1251(e.path().filename()).value_or(std::string())) == LowerCp1251(name) &&
                e.path().filename() != platform::OsName(name))
                planted_.push_back({e.path(), bytes});
    }
    struct Planted {
        fs::path path;
        std::string bytes;  // what it holds, or what its link points at holds
    };
    std::vector<Planted> planted_;
};

TEST_P(LookAlike, ThePlayersOwnFilesAreKeptAndTheLookAlikesNamed) {
    const int count = RunAs(kPlayer, [this] { return Start(Os("shared"), DataFolder(), Os("told")); });
    EXPECT_EQ(count, 8) << "not the player's own settings";
    EXPECT_EQ(Read("shared\\История.txt"_w), kOldGames + kNameLine + "\r\n");
    EXPECT_FALSE(fs::exists(DataFolder())) << "the player was moved to a fresh data folder";
    EXPECT_EQ(Read("theirs\\settings"), Settings(5));
    EXPECT_EQ(Read("theirs\\history"), kTheirs);
    // A few of each name are named, and the rest counted.
    const std::string told = Told();
    std::size_t named[2] = {0, 0};
    for (const Planted& p : planted_) {
        EXPECT_EQ(Bytes(p.path), p.bytes) << p.path;
        if (told.find(ShownPath(p.path)) != std::string::npos) ++named[p.bytes == kTheirs];
    }
    EXPECT_GE(named[0], 1u) << "no look-alike of the settings named: " << told;
    EXPECT_GE(named[1], 1u) << "no look-alike of the history named: " << told;
    if (named[0] + named[1] < planted_.size()) {
        const std::string rest = std::to_string(planted_.size() - named[0] - named[1]);
        EXPECT_NE(told.find(Format("Таких чужих файлов рядом ещё: %s."_w, {Arg(rest)})), std::string::npos) << told;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LookAlike,
                         testing::Values(LookAlikeCase{"TheirFiles", Plant::File},
                                         LookAlikeCase{"TheirLinks", Plant::Link}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SharedFolderCase {
    const char* name;
    mode_t mode;
};

void PrintTo(const SharedFolderCase& c, std::ostream* os) { *os << c.name; }

class TheirFilesUnderTheNames : public Strangers, public testing::WithParamInterface<SharedFolderCase> {};

// Somebody else's files under the very names, in a shared folder where the
// player has none yet: they are neither used, nor written through, nor
// replaced (where the folder would let a rename do it); since the names are
// taken, the player's files go to his own folder, and he is told.
TEST_P(TheirFilesUnderTheNames, SendThePlayerToHisOwnFolder) {
    MakeSharedFolder("shared");
    ASSERT_EQ(::chmod(Os("shared").c_str(), GetParam().mode), 0);
    ASSERT_EQ(RunAs(kIntruder,
                    [this] {
                        Write("shared\\Программа.ini"_w, Settings(5));
                        Write("shared\\История.txt"_w, kTheirs);
                        return ::chmod(Os("shared\\Программа.ini"_w).c_str(), 0666) |
                               ::chmod(Os("shared\\История.txt"_w).c_str(), 0666);
                    }),
              0);
    EXPECT_EQ(RunAs(kPlayer, [this] { return Start(Os("shared"), DataFolder(), Os("told")); }), 6);
    const int replaced = RunAs(kPlayer, [this] {
        return static_cast<int>(platform::ReplaceFileContent(Os("shared\\Программа.ini"_w), Settings(7)));
    });
    EXPECT_EQ(replaced, static_cast<int>(platform::FileStatus::Failed));
    EXPECT_EQ(Read("shared\\Программа.ini"_w), Settings(5));
    EXPECT_EQ(Read("shared\\История.txt"_w), kTheirs);
    EXPECT_EQ(Bytes(DataFolder() / platform::OsName("История.txt"_w)), kNameLine + "\r\n");
    const std::string told = Told();
    EXPECT_NE(told.find(ShownPath(Os("shared\\Программа.ini"_w))), std::string::npos) << told;
    EXPECT_NE(told.find(ShownPath(Os("shared\\История.txt"_w))), std::string::npos) << told;
    EXPECT_NE(told.find(ShownPath(DataFolder())), std::string::npos) << "does not say where the files are: " << told;
}

INSTANTIATE_TEST_SUITE_P(Table, TheirFilesUnderTheNames,
                         testing::Values(SharedFolderCase{"Sticky", 01775}, SharedFolderCase{"NotSticky", 0775}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Second names (hard links) -------------------------------------------------

// What the player does with the names the other user gave his files.
// The last two ask the file layer itself, past the lookup by name.
enum class Act { Start, Save, Apply, Append, Replace, AppendInPlace };

struct SecondNameCase {
    const char* name;
    Act act;
    bool playersFolder;  // the names stand in the player's own closed folder, not the other user's
};

void PrintTo(const SecondNameCase& c, std::ostream* os) { *os << c.name; }

// The player's ~/.profile and ~/notes.txt, and a second name of each under
// the game's two names. Made by root here, as any user may make them where
// fs.protected_hardlinks is 0. In the other user's folder the player may add
// nothing, so every write there would go in place, through the name.
class SecondName : public Strangers, public testing::WithParamInterface<SecondNameCase> {
protected:
    void SetUp() override {
        Strangers::SetUp();
        if (IsSkipped()) return;
        WriteAs("home\\.profile", kProfile, kPlayer, 0644);
        WriteAs("home\\notes.txt", kNotes, kPlayer, 0644);
        fs::create_directory(Os("names"));
        Own(Os("names"), GetParam().playersFolder ? kPlayer : kIntruder, GetParam().playersFolder ? 0700 : 0755);
        fs::create_hard_link(Os("home\\.profile"), Os("names\\Программа.ini"_w));
        fs::create_hard_link(Os("home\\notes.txt"), Os("names\\История.txt"_w));
    }
    static constexpr const char* kProfile = "PATH=$HOME/bin:$PATH\nCount=9\n";  // a shell variable, and a count
    static constexpr const char* kNotes = "buy milk\ncall home\n";
};

// 1 when the act reports a write done, 0 when not; the count played for a start.
int Do(Act act, const fs::path& names, const fs::path& data, const fs::path& told) {
    const fs::path history = names / platform::OsName("История.txt"_w);
    switch (act) {
        case Act::Start: return Start(names, data, told);
        case Act::Save: return SaveLines({"x"}, names / platform::OsName("Программа.ini"_w)) ? 1 : 0;
        case Act::Apply: {
            HistoryLog log(history);
            SettingsStore store(log);
            store.Load(names);
            return store.Apply({"10", "300", "300"}) ? 1 : 0;
        }
        case Act::Append: return history::AppendLine(history, "   Победа!"_w) ? 1 : 0;
        case Act::Replace:
            return platform::ReplaceFileContent(names / platform::OsName("Программа.ini"_w), "x\r\n") ==
                   platform::FileStatus::Done;
        case Act::AppendInPlace: return platform::AppendToFile(history, "x\r\n") == platform::FileStatus::Done;
    }
    return 2;
}

TEST_P(SecondName, IsUsedOnlyWhereNobodyElseCouldHaveMadeIt) {
    const SecondNameCase& c = GetParam();
    const int answer = RunAs(kPlayer, [&] { return Do(c.act, Os("names"), DataFolder(), Os("told")); });
    if (c.playersFolder) {  // the player's own: used as any file of his
        EXPECT_EQ(answer, c.act == Act::Start ? 9 : 1);
        return;
    }
    EXPECT_EQ(Read("home\\.profile"), kProfile) << "written through the second name";
    EXPECT_EQ(Read("home\\notes.txt"), kNotes) << "written through the second name";
    if (c.act != Act::Start) {
        EXPECT_EQ(answer, 0) << "a write through the second name was reported as done";
        return;
    }
    // The player's files in his own folder, and nothing of the names' carried there.
    EXPECT_EQ(answer, 6);
    EXPECT_EQ(Bytes(DataFolder() / platform::OsName("История.txt"_w)), kNameLine + "\r\n");
    EXPECT_EQ(Bytes(DataFolder() / platform::OsName("Программа.ini"_w)), Settings(6));
    const std::string told = Told();
    EXPECT_NE(told.find(ShownPath(Os("names\\Программа.ini"_w))), std::string::npos) << told;
    EXPECT_NE(told.find(ShownPath(Os("names\\История.txt"_w))), std::string::npos) << told;
}

INSTANTIATE_TEST_SUITE_P(Table, SecondName,
                         testing::Values(SecondNameCase{"StartBesideThem", Act::Start, false},
                                         SecondNameCase{"SaveTheSettings", Act::Save, false},
                                         SecondNameCase{"ApplyTheSettings", Act::Apply, false},
                                         SecondNameCase{"AppendALine", Act::Append, false},
                                         SecondNameCase{"ReplaceTheFile", Act::Replace, false},
                                         SecondNameCase{"AppendInPlace", Act::AppendInPlace, false},
                                         SecondNameCase{"StartInThePlayersFolder", Act::Start, true},
                                         SecondNameCase{"AppendInThePlayersFolder", Act::Append, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The modes of what the program makes ------------------------------------------

enum class Where {
    DataFolder,  // made at the start, nothing beside the program
    Copies,      // made at the start, the files beside the program copied into it
    Existing,    // there already, with the player's files in their own modes
    Portable,    // beside a portable copy the player unpacked under the same umask
};

struct ModeCase {
    const char* name;
    mode_t umask;
    Where where;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class NewFileModes : public Strangers, public testing::WithParamInterface<ModeCase> {};

TEST_P(NewFileModes, TheDataFolderIsThePlayersAloneAPortableFolderKeepsTheUmask) {
    const ModeCase& c = GetParam();
    fs::create_directory(Os("program"));
    if (c.where == Where::Copies) {
        WriteAs("program\\Программа.ini"_w, Settings(8), 0, 0644);
        WriteAs("program\\История.txt"_w, kOldGames, 0, 0644);
    }
    if (c.where == Where::Existing) {
        fs::create_directories(DataFolder());
        for (const fs::path& f : {Os("home\\.local"), Os("home\\.local\\share"), DataFolder()}) Own(f, kPlayer, 0755);
        WriteAs("home\\.local\\share\\kvadriks\\Программа.ini"_w, Settings(8), kPlayer, 0640);
        WriteAs("home\\.local\\share\\kvadriks\\История.txt"_w, kOldGames, kPlayer, 0640);
    }
    const bool portable = c.where == Where::Portable;
    Own(Os("program"), portable ? kPlayer : 0, portable ? 0777 & ~c.umask : 0555);

    const int count = RunAs(kPlayer, [&] {
        ::umask(c.umask);
        return Start(Os("program"), DataFolder(), Os("told"));
    });
    EXPECT_EQ(count, c.where == Where::Copies || c.where == Where::Existing ? 8 : 6);

    const fs::path kept = portable ? Os("program") : DataFolder();
    const mode_t files = portable ? 0666 & ~c.umask : c.where == Where::Existing ? 0640 : 0600;
    EXPECT_EQ(ModeOf(kept / platform::OsName("Программа.ini"_w)), Octal(files));
    EXPECT_EQ(ModeOf(kept / platform::OsName("История.txt"_w)), Octal(files));
    if (!portable) {
        const mode_t folders = c.where == Where::Existing ? 0755 : 0700;
        for (const fs::path& f : {Os("home\\.local"), Os("home\\.local\\share"), DataFolder()})
            EXPECT_EQ(ModeOf(f), Octal(folders)) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NewFileModes,
                         testing::Values(ModeCase{"DataFolderUmask000", 0000, Where::DataFolder},
                                         ModeCase{"DataFolderUmask002", 0002, Where::DataFolder},
                                         ModeCase{"DataFolderUmask022", 0022, Where::DataFolder},
                                         ModeCase{"CopiesUmask000", 0000, Where::Copies},
                                         ModeCase{"CopiesUmask022", 0022, Where::Copies},
                                         ModeCase{"ExistingFilesKeepTheirModes", 0000, Where::Existing},
                                         ModeCase{"PortableUmask000", 0000, Where::Portable},
                                         ModeCase{"PortableUmask002", 0002, Where::Portable},
                                         ModeCase{"PortableUmask022", 0022, Where::Portable}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
