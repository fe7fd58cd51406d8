// The settings file as a start reads and rebuilds it and a change saves it,
// with a line in the history for each change.
#include "keeping/settingsstore.h"

#include "support/storefixture.h"
#include "text/errors.h"

namespace {

// A first start leaves both files behind: the settings with the defaults spelt out, the history
// with no bytes. Count, minSek and interv in the file are SquareCount, MinShowMs and GapMs in the
// store.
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
    // A lone \r ends a line just as \r\n and \n do, so interv is read as a key of its own. The
    // junk line has no key and is gone after the rebuild.
    Write("программа.INI"_w, "junk\r\nCount= 12abc\nminSek=3\rinterv=" + std::string(20, '9') + "\r\n");
    Write("История.txt"_w, "old line\r\n");
    store.Load(Folder());
    // The rebuild writes to the spelling of the name it found and copies each value's text as it
    // stood, the space before 12abc included.
    EXPECT_EQ(Read("программа.INI"_w), SettingsFile(" 12abc", "3", std::string(20, '9').c_str()));
    EXPECT_EQ(Read("История.txt"_w), "old line\r\n");
    // A stored value counts up to its first character that is no digit, so " 12abc" plays as 12.
    // Typed text follows another rule, see ApplyTyped.
    EXPECT_EQ(store.Values.SquareCount, 12);
    EXPECT_EQ(store.Values.MinShowMs, 3);
    EXPECT_EQ(store.Values.GapMs, 300);  // too long to convert: the default
}

// Stored values are played as read; only what the game cannot play takes
// its default.
struct StoredCase {
    // The three texts go into the file as they are; played holds what the store must make of them.
    const char* count;
    const char* minShow;
    const char* gap;
    Settings played;
};

// GoogleTest finds this by its name and type, and shows the three texts when a case fails.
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

// The largest playable values are 202500 squares and 1000000000 ms; one more of either gives the
// default. 4294967301 is 2^32 + 5: cut to 32 bits it would be played as 5, so getting 300 shows
// that nothing wraps.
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
    // The count after clamping to 5..100, which the store, the file and the history line must all
    // show.
    int squareCount;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class ApplyTyped : public Store, public testing::WithParamInterface<TypedCase> {};

TEST_P(ApplyTyped, ClampsWritesAndLogs) {
    store.Load(Folder());
    // The other two values lie outside their ranges on purpose: 20 is raised to 50, and 2000 is
    // lowered to 1000.
    store.Apply({GetParam().typed, "20", "2000"});
    const std::string count = std::to_string(GetParam().squareCount);
    EXPECT_EQ(store.Values.SquareCount, GetParam().squareCount);
    EXPECT_EQ(Read("Программа.ini"_w), SettingsFile(count.c_str(), "50", "1000"));
    // This is the whole history, so Load itself has added no line.
    EXPECT_EQ(Read("История.txt"_w), Text("   Параметры: Count = "_w) + count + "; minSek = 50; interv = 1000\r\n");
}

// Characters inside the number are dropped, not taken as its end: "12abc3" becomes 123 and is
// clamped to 100, "1,5" becomes 15. An empty text gives the minimum, and 2^32 + 5 gives 100, not a
// wrapped 5.
INSTANTIATE_TEST_SUITE_P(Table, ApplyTyped,
                         testing::Values(TypedCase{"40", 40}, TypedCase{"12abc3", 100}, TypedCase{"-7", 5},
                                         TypedCase{"7-", 7}, TypedCase{"--9", 5}, TypedCase{"1,5", 15},
                                         TypedCase{"0", 5}, TypedCase{"", 5}, TypedCase{"3", 5},
                                         TypedCase{"4294967301", 100}));

// Apply does not compare with the values in use: each call adds its line, even when nothing
// differs.
TEST_F(Store, UnchangedValuesStillWriteAndLog) {
    store.Load(Folder());
    store.Apply({"6", "300", "300"});
    store.Apply({"6", "300", "300"});
    EXPECT_EQ(Read("История.txt"_w), Text("   Параметры: Count = 6; minSek = 300; interv = 300\r\n"
                                          "   Параметры: Count = 6; minSek = 300; interv = 300\r\n"_w));
}

TEST_F(Store, AConversionErrorChangesNothing) {
    store.Load(Folder());
    // Twenty nines are more than 64 bits can hold, so this text fails to convert, where 4294967301
    // is merely clamped.
    const std::string nines(20, '9');
    try {
        // The bad text comes last, after two good values that differ from the defaults. If Apply
        // stored each value as soon as it was converted, 40 and 500 would show up below.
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
    // The padding fills the first block exactly, so the 9 opens the second one. A reader that cut
    // each block at its own NUL and joined the rest would get Count=79.
    bytes.resize(platform::kReadBlock, ' ');
    Write("Программа.ini"_w, bytes + "9\r\nminSek=400\r\ninterv=500\r\n");
    store.Load(Folder());
    EXPECT_EQ(store.Values.SquareCount, 7);
    // The default, not 400: the minSek line stands after the NUL.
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
    // 40 differs from both files' counts, so the next start can only get it from the file this
    // save wrote.
    store.Apply({"40", "300", "300"});
    SettingsStore next(history);
    next.Load(Folder());
    EXPECT_EQ(next.Values.SquareCount, 40);  // the change comes back, whichever file was listed first
}

TEST_F(Store, ASettingsFileThatCannotBeReadIsNotWrittenOver) {
    { std::ofstream(Os("Программа.ini"_w)) << "Count=9\r\n"; }
    fs::resize_file(Os("Программа.ini"_w), 64ull << 30);  // sparse, and far too big to read
    store.Load(Folder());
    // The size stands for the content here: a rebuilt file would be a few dozen bytes long.
    EXPECT_EQ(fs::file_size(Os("Программа.ini"_w)), 64ull << 30);
    EXPECT_EQ(store.Values.SquareCount, 6);
}

TEST_F(Store, AFolderWindows1251CannotSpellKeepsItsName) {
    // The path is joined by hand because Os takes a backslash for a folder separator, while here
    // it is part of the folder's name.
    const fs::path folder = Folder() / "游戏 für x\\y";
    fs::create_directory(folder);
    HistoryLog historyThere(FilesPlace{folder, {}, {}});
    SettingsStore storeThere(historyThere);
    storeThere.Load(folder);
    storeThere.Apply({"7", "300", "300"});
    EXPECT_TRUE(fs::exists(folder / platform::OsName("Программа.ini"_w)));
    EXPECT_TRUE(fs::exists(folder / platform::OsName("История.txt"_w)));
    // The length of exactly one settings line: the change was logged in this folder, once.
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
    // With no folder to keep files in, a name joined to the empty path would be relative and land
    // in the current folder. An empty one is made current so that such a file would be seen.
    fs::current_path(elsewhere);
    // The empty first field means that nothing is kept; the second is the folder whose settings
    // are still read.
    const FilesPlace nowhere{{}, game, "warning"};
    HistoryLog noHistory(nowhere);
    SettingsStore quiet(noHistory);
    quiet.Load(nowhere);
    EXPECT_EQ(quiet.Values.SquareCount, 9);
    quiet.Apply({"7", "300", "300"});
    noHistory.Add("   Победа!"_w);
    // The new value is played although it was not saved; the file must still say 9.
    EXPECT_EQ(quiet.Values.SquareCount, 7);  // for this run
    std::stringstream kept;
    kept << std::ifstream(settings, std::ios::binary).rdbuf();
    EXPECT_EQ(kept.str(), SettingsFile("9", "400", "500"));
    EXPECT_FALSE(fs::exists(game / platform::OsName("История.txt"_w)));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
