#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "files/osfiles.h"
#include "keeping/settingsstore.h"
#include "text/errors.h"

namespace fs = std::filesystem;

namespace {

class Store : public testing::Test {
protected:
    void TearDown() override { fs::current_path(saved_); }

    fs::path Folder() const { return fs::path(dir_.path().toStdString()); }
    fs::path Os(std::string_view name) const { return Folder() / platform::OsName(name); }
    std::string Read(std::string_view name) const {
        std::ifstream in(Os(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(std::string_view name, const std::string& bytes) const {
        std::ofstream(Os(name), std::ios::binary) << bytes;
    }
    static Text SettingsFile(const char* count, const char* minShow, const char* gap) {
        return Text("[Настройки пользователя программы]\r\n"_w) + "Count=" + count + "\r\nminSek=" + minShow +
               "\r\ninterv=" + gap + "\r\n";
    }

    // Taken before the history below moves into the folder, so that the
    // next test in the same run does not start in a folder that is gone.
    fs::path saved_ = fs::current_path();
    QTemporaryDir dir_;
    // As the game window starts: the folder's history, then the settings
    // that log their changes to it.
    HistoryLog history{FilesPlace{Folder(), {}, {}}};
    SettingsStore store{history};
};

TEST_F(Store, FirstStartWritesTheDefaultsAndAnEmptyHistory) {
    store.Load(Folder());
    EXPECT_EQ(Read("Программа.ini"_w), SettingsFile("6", "300", "300"));
    EXPECT_TRUE(fs::exists(Os("История.txt"_w)));
    EXPECT_EQ(Read("История.txt"_w), "");
    EXPECT_EQ(store.Values.SquareCount, 6);
    EXPECT_EQ(store.Values.MinShowMs, 300);
    EXPECT_EQ(store.Values.GapMs, 300);
}

TEST_F(Store, HandEditedValuesKeepTheirText) {
    Write("программа.INI"_w, "junk\r\nCount= 12abc\nminSek=3\rinterv=" + std::string(20, '9') + "\r\n");
    Write("История.txt"_w, "old line\r\n");
    store.Load(Folder());
    EXPECT_EQ(Read("программа.INI"_w), SettingsFile(" 12abc", "3", std::string(20, '9').c_str()));
    EXPECT_EQ(Read("История.txt"_w), "old line\r\n");
    EXPECT_EQ(store.Values.SquareCount, 12);
    EXPECT_EQ(store.Values.MinShowMs, 3);
    EXPECT_EQ(store.Values.GapMs, 300);  // too long to convert: the default
}

// Stored values are played as read; only what the game cannot play takes
// its default.
struct StoredCase {
    const char* count;
    const char* minShow;
    const char* gap;
    Settings played;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.count << ' ' << c.minShow << ' ' << c.gap; }

class StoredValues : public Store, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, ArePlayedAsReadUnlessUnplayable) {
    Write("Программа.ini"_w, SettingsFile(GetParam().count, GetParam().minShow, GetParam().gap));
    store.Load(Folder());
    EXPECT_EQ(store.Values.SquareCount, GetParam().played.SquareCount);
    EXPECT_EQ(store.Values.MinShowMs, GetParam().played.MinShowMs);
    EXPECT_EQ(store.Values.GapMs, GetParam().played.GapMs);
    // The file keeps what was written in it.
    EXPECT_EQ(Read("Программа.ini"_w), SettingsFile(GetParam().count, GetParam().minShow, GetParam().gap));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredValues,
    testing::Values(StoredCase{"3", "2000", "20", {3, 2000, 20}},  // outside the dialog's ranges, yet playable
                    StoredCase{"1", "1", "1", {1, 1, 1}},
                    StoredCase{"202500", "1000000000", "1000000000", {202500, 1000000000, 1000000000}},
                    StoredCase{"202501", "1000000001", "1000000001", {6, 300, 300}},
                    StoredCase{"0", "0", "-5", {6, 300, 300}}, StoredCase{"", "abc", "4294967301", {6, 300, 300}},
                    StoredCase{"99999999999999999999", "-", "--7", {6, 300, 300}}));

struct TypedCase {
    const char* typed;
    int squareCount;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class ApplyTyped : public Store, public testing::WithParamInterface<TypedCase> {};

TEST_P(ApplyTyped, ClampsWritesAndLogs) {
    store.Load(Folder());
    store.Apply({GetParam().typed, "20", "2000"});
    const std::string count = std::to_string(GetParam().squareCount);
    EXPECT_EQ(store.Values.SquareCount, GetParam().squareCount);
    EXPECT_EQ(Read("Программа.ini"_w), SettingsFile(count.c_str(), "50", "1000"));
    EXPECT_EQ(Read("История.txt"_w), Text("   Параметры: Count = "_w) + count + "; minSek = 50; interv = 1000\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, ApplyTyped,
                         testing::Values(TypedCase{"40", 40}, TypedCase{"12abc3", 100}, TypedCase{"-7", 5},
                                         TypedCase{"7-", 7}, TypedCase{"--9", 5}, TypedCase{"1,5", 15},
                                         TypedCase{"0", 5}, TypedCase{"", 5}, TypedCase{"3", 5},
                                         TypedCase{"4294967301", 100}));

TEST_F(Store, UnchangedValuesStillWriteAndLog) {
    store.Load(Folder());
    store.Apply({"6", "300", "300"});
    store.Apply({"6", "300", "300"});
    EXPECT_EQ(Read("История.txt"_w), Text("   Параметры: Count = 6; minSek = 300; interv = 300\r\n"
                                          "   Параметры: Count = 6; minSek = 300; interv = 300\r\n"_w));
}

TEST_F(Store, AConversionErrorChangesNothing) {
    store.Load(Folder());
    const std::string nines(20, '9');
    try {
        store.Apply({"40", "500", nines});
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + nines + "' is not a valid integer value");
    }
    EXPECT_EQ(store.Values.SquareCount, 6);
    EXPECT_EQ(store.Values.MinShowMs, 300);
    EXPECT_EQ(Read("Программа.ini"_w), SettingsFile("6", "300", "300"));
    EXPECT_EQ(Read("История.txt"_w), "");
}

// A NUL ends the settings text: what follows it, in its own block of the
// file or in the next, is never joined to what stands before it.
TEST_F(Store, ANulEndsTheSettingsText) {
    std::string bytes = Text("[Настройки пользователя программы]\r\nCount=7"_w) + '\0';
    bytes.resize(platform::kReadBlock, ' ');
    Write("Программа.ini"_w, bytes + "9\r\nminSek=400\r\ninterv=500\r\n");
    store.Load(Folder());
    EXPECT_EQ(store.Values.SquareCount, 7);
    EXPECT_EQ(store.Values.MinShowMs, 300);
    EXPECT_EQ(Read("Программа.ini"_w), SettingsFile("7", "300", "300"));
}

TEST_F(Store, AFolderInTheSettingsFilesPlaceIsLeftAlone) {
    fs::create_directory(Os("Программа.ini"_w));
    store.Load(Folder());
    EXPECT_TRUE(fs::is_directory(Os("Программа.ini"_w)));
    EXPECT_EQ(store.Values.SquareCount, 6);
}

TEST_F(Store, OneSpellingOfTheSettingsFileIsReadAndWritten) {
    Write("ПРОГРАММА.INI"_w, SettingsFile("7", "300", "300"));
    Write("Программа.ini"_w, SettingsFile("8", "300", "300"));
    store.Load(Folder());
    store.Apply({"40", "300", "300"});
    SettingsStore next(history);
    next.Load(Folder());
    EXPECT_EQ(next.Values.SquareCount, 40);  // the change comes back, whichever file was listed first
}

TEST_F(Store, ASettingsFileThatCannotBeReadIsNotWrittenOver) {
    { std::ofstream(Os("Программа.ini"_w)) << "Count=9\r\n"; }
    fs::resize_file(Os("Программа.ini"_w), 64ull << 30);  // sparse, and far too big to read
    store.Load(Folder());
    EXPECT_EQ(fs::file_size(Os("Программа.ini"_w)), 64ull << 30);
    EXPECT_EQ(store.Values.SquareCount, 6);
}

TEST_F(Store, AFolderWindows1251CannotSpellKeepsItsName) {
    const fs::path folder = Folder() / "游戏 für x\\y";
    fs::create_directory(folder);
    HistoryLog historyThere(FilesPlace{folder, {}, {}});
    SettingsStore storeThere(historyThere);
    storeThere.Load(folder);
    storeThere.Apply({"7", "300", "300"});
    EXPECT_TRUE(fs::exists(folder / platform::OsName("Программа.ini"_w)));
    EXPECT_TRUE(fs::exists(folder / platform::OsName("История.txt"_w)));
    EXPECT_EQ(fs::file_size(folder / platform::OsName("История.txt"_w)),
              Text("   Параметры: Count = 7; minSek = 300; interv = 300\r\n"_w).size());
}

// Where nothing can be kept: the settings found are played, nothing is written anywhere.
TEST_F(Store, ARunThatKeepsNothingWritesNothing) {
    const fs::path game = Folder() / "game";
    fs::create_directory(game);
    const fs::path settings = game / platform::OsName("Программа.ini"_w);
    std::ofstream(settings, std::ios::binary) << SettingsFile("9", "400", "500");
    const fs::path elsewhere = Folder() / "cwd";
    fs::create_directory(elsewhere);
    fs::current_path(elsewhere);
    const FilesPlace nowhere{{}, game, "warning"};
    HistoryLog noHistory(nowhere);
    SettingsStore quiet(noHistory);
    quiet.Load(nowhere);
    EXPECT_EQ(quiet.Values.SquareCount, 9);
    quiet.Apply({"7", "300", "300"});
    noHistory.Add("   Победа!"_w);
    EXPECT_EQ(quiet.Values.SquareCount, 7);  // for this run
    std::stringstream kept;
    kept << std::ifstream(settings, std::ios::binary).rdbuf();
    EXPECT_EQ(kept.str(), SettingsFile("9", "400", "500"));
    EXPECT_FALSE(fs::exists(game / platform::OsName("История.txt"_w)));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(FilesPlaceWarning, NamesTheFoldersThatWereTried) {
    const struct {
        const char* program;
        const char* user;
        std::string_view text;
        bool installed = false;
    } table[] = {
        {"/proc/kvadriks-game", "/proc/kvadriks-user",
         "История игр и параметры не будут сохраняться: в папку программы (/proc/kvadriks-game) и в папку "
         "пользователя (/proc/kvadriks-user) нельзя записывать."_w},
        {"", "/proc/kvadriks-user",
         "История игр и параметры не будут сохраняться: папку программы не удалось определить, а в папку "
         "пользователя (/proc/kvadriks-user) нельзя записывать."_w},
        {"/proc/kvadriks-game", "relative",
         "История игр и параметры не будут сохраняться: в папку программы (/proc/kvadriks-game) нельзя записывать, "
         "а папку пользователя не удалось определить."_w},
        {"", "",
         "История игр и параметры не будут сохраняться: не удалось определить ни папку программы, ни папку "
         "пользователя."_w},
        // An installed copy never tries its own folder: only the user's is named.
        {"/proc/kvadriks-game", "/proc/kvadriks-user",
         "История игр и параметры не будут сохраняться: в папку пользователя (/proc/kvadriks-user) нельзя "
         "записывать."_w,
         true},
        {"/proc/kvadriks-game", "",
         "История игр и параметры не будут сохраняться: папку пользователя не удалось определить."_w, true},
    };
    for (const auto& row : table) {
        const FilesPlace place = ChooseFilesPlace(row.program, row.user, row.installed);
        EXPECT_FALSE(place.Kept());
        EXPECT_EQ(place.warning, row.text) << row.program << " " << row.user;
    }
}

// Lines that cannot be written now wait, in order, without holding up the window.
class History : public Store {
protected:
    // What the history holds once no line waits, or after 10 s at most,
    // however busy the machine.
    std::string Waited(HistoryLog& log) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (log.Waiting() > 0 && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Read("История.txt"_w);
    }
};

TEST_F(History, LinesWaitForAnotherCopyAndKeepTheirOrder) {
    HistoryLog log(Os("История.txt"_w));
    auto other = std::make_unique<platform::FolderLock>(Folder());
    ASSERT_EQ(other->Acquire(0), platform::FolderLock::State::Held);
    log.Add("one");
    log.Add("two");
    EXPECT_EQ(log.Waiting(), 2u);
    other.reset();
    log.Add("three");  // never before the lines that wait
    EXPECT_EQ(Waited(log), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(History, WaitingLinesAreWrittenBeforeTheProgramGoes) {
    auto other = std::make_unique<platform::FolderLock>(Folder());
    ASSERT_EQ(other->Acquire(0), platform::FolderLock::State::Held);
    {
        HistoryLog log(Os("История.txt"_w));
        log.Add("last");
        EXPECT_EQ(log.Waiting(), 1u);
        other.reset();
    }
    EXPECT_EQ(Read("История.txt"_w), "last\r\n");
}

// A write that fails is told, once for each kind in a run, and loses nothing.
class Faults : public History {
protected:
    void SetUp() override {
        History::SetUp();
        faults.Tell = [this](const Text& message) { told.push_back(message); };
    }
    WriteFaults faults;
    std::vector<Text> told;
};

TEST_F(Faults, ALineThatCannotBeWrittenWaitsAndIsWrittenWhenItCan) {
    HistoryLog log(Os("История.txt"_w));
    log.TellFaultsTo(&faults);
    fs::remove(Os("История.txt"_w));
    fs::create_directory(Os("История.txt"_w));  // nothing can hold lines there
    log.Add("one");
    log.Add("two");
    EXPECT_EQ(log.Waiting(), 2u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("историю игр"_w), Text::npos);
    fs::remove(Os("История.txt"_w));
    EXPECT_EQ(Waited(log), "one\r\ntwo\r\n");
    EXPECT_EQ(told.size(), 1u);
}

// Another copy stopped in its turn, or somebody else holding the folder:
// once no copy would take so long, the player is told, and the line waits
// for the folder as for a disk that failed.
TEST_F(Faults, AFolderHeldLongerThanAnyTurnIsToldAndTheLineWaits) {
    HistoryLog log(Os("История.txt"_w));
    log.TellFaultsTo(&faults);
    auto other = std::make_unique<platform::FolderLock>(Folder());
    ASSERT_EQ(other->Acquire(0), platform::FolderLock::State::Held);
    log.Add("one");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (told.empty() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(told.size(), 1u) << "the held folder was never told";
    EXPECT_NE(told[0].find("держит другая программа"_w), Text::npos);
    EXPECT_EQ(log.Waiting(), 1u);
    EXPECT_EQ(Read("История.txt"_w), "");
    other.reset();
    EXPECT_EQ(Waited(log), "one\r\n");
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(Faults, LinesThatCannotBeWrittenAsTheProgramGoesAreShownOnStandardError) {
    fs::remove(Os("История.txt"_w));
    fs::create_directory(Os("История.txt"_w));
    testing::internal::CaptureStderr();
    {
        HistoryLog log(Os("История.txt"_w));
        log.Add("   Поражение! Правильный ответ 2 (315 мс), а не 4 (312 мс)!"_w);
        log.Add("Имя\x1b]0;x\x07 :> 01.01.2027 10:00:00"_w);
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("   Поражение! Правильный ответ 2 (315 мс), а не 4 (312 мс)!\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Имя\\x1B]0;x\\x07 :> 01.01.2027"), std::string::npos) << printed;
    EXPECT_EQ(printed.find('\x1b'), std::string::npos);
}

// The history counts each game with the settings it was played with: a
// save that failed changes nothing and logs nothing.
TEST_F(Faults, ASettingsSaveThatFailsChangesNothing) {
    SettingsStore told_store(history, &faults);
    told_store.Load(Folder());
    fs::remove(Os("Программа.ini"_w));
    fs::create_directory(Os("Программа.ini"_w));
    EXPECT_FALSE(told_store.Apply({"10", "77", "77"}));
    EXPECT_FALSE(told_store.Apply({"11", "77", "77"}));
    EXPECT_EQ(told_store.Values.SquareCount, 6);
    EXPECT_EQ(told_store.Values.MinShowMs, 300);
    EXPECT_EQ(Read("История.txt"_w), "");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("параметры"_w), Text::npos);
    fs::remove(Os("Программа.ini"_w));
    EXPECT_TRUE(told_store.Apply({"10", "77", "77"}));
    EXPECT_EQ(told_store.Values.SquareCount, 10);
    EXPECT_EQ(Read("История.txt"_w), "   Параметры: Count = 10; minSek = 77; interv = 77\r\n"_w);
}

}  // namespace
