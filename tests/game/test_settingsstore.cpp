#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/errors.h"
#include "platform/osfiles.h"
#include "settings/settingsstore.h"

namespace fs = std::filesystem;

namespace {

class Store : public testing::Test {
protected:
    void SetUp() override { saved_ = fs::current_path(); }
    void TearDown() override { fs::current_path(saved_); }

    Text Folder() const { return cp1251::FromUtf8(dir_.path().toStdString()); }
    fs::path Os(std::string_view name) const { return platform::OsPath(Folder() + "\\" + Text(name)); }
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

    QTemporaryDir dir_;
    fs::path saved_;
    SettingsStore store;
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

TEST_F(Store, HandEditedValuesKeepTheirTextButArePlayedInRange) {
    Write("программа.INI"_w, "junk\r\nCount= 12abc\nminSek=3\rinterv=" + std::string(20, '9') + "\r\n");
    Write("История.txt"_w, "old line\r\n");
    store.Load(Folder());
    EXPECT_EQ(Read("программа.INI"_w), SettingsFile(" 12abc", "3", std::string(20, '9').c_str()));
    EXPECT_EQ(Read("История.txt"_w), "old line\r\n");
    EXPECT_EQ(store.Values.SquareCount, 12);
    EXPECT_EQ(store.Values.MinShowMs, 50);
    EXPECT_EQ(store.Values.GapMs, 300);  // too long to convert: the default
}

TEST_F(Store, EmptyAndHugeStoredValuesAreBroughtIntoRange) {
    Write("Программа.ini"_w, "Count=\r\nminSek=-5\r\ninterv=4294967301\r\n");
    store.Load(Folder());
    EXPECT_EQ(store.Values.SquareCount, 5);
    EXPECT_EQ(store.Values.MinShowMs, 50);
    EXPECT_EQ(store.Values.GapMs, 1000);
}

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

TEST_F(Store, AFolderInTheSettingsFilesPlaceIsLeftAlone) {
    fs::create_directory(Os("Программа.ini"_w));
    store.Load(Folder());
    EXPECT_TRUE(fs::is_directory(Os("Программа.ini"_w)));
    EXPECT_EQ(store.Values.SquareCount, 6);
}

}  // namespace
