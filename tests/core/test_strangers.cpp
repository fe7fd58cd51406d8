// Files somebody else could reach where the player keeps his: the modes of
// the files the program makes. The player is a real process with a uid of
// its own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "history/append.h"
#include "settings/settingsstore.h"
#include "support/filefixture.h"
#include "toolbox/filesplace.h"
#include "toolbox/historylog.h"
#include "toolbox/paths.h"

namespace {

constexpr uid_t kPlayer = 65534;

std::string Settings(int count) {
    return std::string("[Настройки пользователя программы]\r\nCount="_w) + std::to_string(count) +
           "\r\nminSek=300\r\ninterv=300\r\n";
}
const std::string kOldGames("Игрок :> 01.01.2026 10:00:00\r\n   Победа!\r\n"_w);
const std::string kNameLine("Игрок :> 01.01.2027 10:00:00"_w);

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
    fs::path DataFolder() const { return Os("home\\.local\\share\\kvadriks"); }
};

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
