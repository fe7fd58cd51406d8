#include <gtest/gtest.h>

#include "settings/keylines.h"
#include "settings/settingsfile.h"
#include "text/errors.h"
#include "text/looseint.h"

namespace {

// A key looked up in a file's lines: the line it stands in (or what the
// caller gave for none), its value text (or the default) and its key line.
struct LookupCase {
    const char* name;
    LineList lines;
    const char* key;
    long long absent;  // FindKeyLine's answer for no line
    long long line;
    const char* fallback;  // ReadKey's default text
    const char* value;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class KeyLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(KeyLookup, FindsTheLineAndReadsItsValue) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(FindKeyLine(c.lines, c.key, c.absent), c.line);
    EXPECT_EQ(ReadKey(c.lines, c.key, c.fallback), c.value);
    EXPECT_EQ(KeyLine(c.lines, c.key, c.fallback), std::string(c.key) + c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyLookup,
    testing::Values(
        // The last line holding the key wins, wherever the key stands in it.
        LookupCase{"LastLineWinsWhereverTheKeyStands", {"Count=9", "other", "xCount=7"}, "Count=", -1, 2, "6", "7"},
        // Keys match with letter case.
        LookupCase{"LetterCaseCounts", {"count=8"}, "Count=", 5, 5, "6", "6"},
        // The value is everything after the key's first occurrence, untrimmed.
        LookupCase{"ValueRunsFromTheFirstOccurrence", {"Count=5Count=7"}, "Count=", -1, 0, "6", "5Count=7"},
        LookupCase{"ValueIsUntrimmed", {"Count= 12abc"}, "Count=", -1, 0, "6", " 12abc"},
        LookupCase{"ValueMayBeEmpty", {"Count="}, "Count=", -1, 0, "6", ""},
        // An empty key occurs nowhere.
        LookupCase{"EmptyKeyOccursNowhere", {"a", "b"}, "", 7, 7, "dflt", "dflt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyLines, WriteKeyReplacesTheLaterLineOnlyOrAppends) {
    LineList lines = {"Count=1", "x", "Count=2"};
    WriteKey(lines, "Count=", "40");
    EXPECT_EQ(lines, (LineList{"Count=1", "x", "Count=40"}));
    WriteKey(lines, "interv=", "50");
    EXPECT_EQ(lines, (LineList{"Count=1", "x", "Count=40", "interv=50"}));
    LineList empty;
    WriteKey(empty, "minSek=", "300");
    EXPECT_EQ(empty, (LineList{"minSek=300"}));
}

struct KeepCase {
    const char* text;
    const char* allowed;
    const char* expected;
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << '"' << c.text << "\" in \"" << c.allowed << '"'; }

class KeepOnlyCharsTable : public testing::TestWithParam<KeepCase> {};

TEST_P(KeepOnlyCharsTable, Filters) {
    EXPECT_EQ(KeepOnlyChars(GetParam().text, GetParam().allowed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, KeepOnlyCharsTable,
                         testing::Values(KeepCase{"12abc3", "0123456789-", "123"}, KeepCase{"7-", "0123456789-", "7"},
                                         KeepCase{"--9", "0123456789-", "-9"}, KeepCase{"-", "0123456789-", "0"},
                                         KeepCase{"", "0123456789-", "0"}, KeepCase{"abc", "0123456789-", "0"},
                                         KeepCase{"1,2,3", "0123456789-,", "1,23"}, KeepCase{",5", "0123456789-,", "5"},
                                         KeepCase{"-,5", "0123456789-,", "-5"}, KeepCase{"5,", "0123456789-,", "5"},
                                         KeepCase{"-,", "0123456789-,", "0"}, KeepCase{",", "0123456789-,", "0"},
                                         KeepCase{"1-1-1-1", "0123456789-", "1111"},
                                         KeepCase{"a-b-1,2-,3,", "0123456789-,", "-1,23"},
                                         KeepCase{",-5", "0123456789-,", "5"}));

struct ParseCase {
    std::string text;
    std::int64_t value;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseIntLooseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseIntLooseTable, Converts) { EXPECT_EQ(ParseIntLoose(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Table, ParseIntLooseTable,
                         testing::Values(ParseCase{"40", 40}, ParseCase{"12abc3", 123}, ParseCase{"-7", -7},
                                         ParseCase{"7-", 7}, ParseCase{"--9", -9}, ParseCase{"1,5", 15},
                                         ParseCase{"0", 0}, ParseCase{"", 0}, ParseCase{" 12abc", 12},
                                         ParseCase{"5Count=7", 57}, ParseCase{"-000", 0}, ParseCase{"007", 7},
                                         ParseCase{"4294967301", 4294967301},
                                         ParseCase{"9223372036854775807", INT64_MAX},
                                         ParseCase{"-9223372036854775808", INT64_MIN}));

TEST(ParseIntLoose, TooLongForSixtyFourBitsIsAConversionError) {
    const std::string nines(20, '9');
    try {
        ParseIntLoose("x" + nines + "y");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + nines + "' is not a valid integer value");
    }
    EXPECT_THROW(ParseIntLoose("9223372036854775808"), EConvertError);
}

const std::string kNul(1, '\0');

// The settings file as a start rebuilds it: its text cut into lines, then
// the heading and each key's line with its value text kept.
struct RebuildCase {
    const char* name;
    std::string file;
    LineList rebuilt;
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class SettingsRebuild : public testing::TestWithParam<RebuildCase> {};

TEST_P(SettingsRebuild, KeepsValueTextsAndDropsEverythingElse) {
    const std::string& file = GetParam().file;
    LineList expected = GetParam().rebuilt;
    expected.insert(expected.begin(), Text("[Настройки пользователя программы]"_w));
    EXPECT_EQ(RebuiltSettingsLines(file), expected);
    // The same as the key lines of the file's line list.
    LineList lines;
    SetListText(lines, file);
    EXPECT_EQ(RebuiltSettingsLines(file),
              (LineList{expected[0], KeyLine(lines, "Count=", "6"), KeyLine(lines, "minSek=", "300"),
                        KeyLine(lines, "interv=", "300")}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsRebuild,
    testing::Values(
        RebuildCase{"NoFile", "", {"Count=6", "minSek=300", "interv=300"}},
        RebuildCase{"LaterLineWins", "Count=9\r\nxCount=7\r\n", {"Count=7", "minSek=300", "interv=300"}},
        RebuildCase{"LowerCaseKeyIsNotTheKey", "count=8\r\n", {"Count=6", "minSek=300", "interv=300"}},
        RebuildCase{"ValueTextKept",
                    "interv=2000\r\njunk\r\nCount= 12abc\r\nminSek=\r\n",
                    {"Count= 12abc", "minSek=", "interv=2000"}},
        // Lone CRs and LFs end lines too; a last line needs no break.
        RebuildCase{"EveryBreakEndsALine", "Count=5\r7\nminSek=8\r\n\r\ninterv=9", {"Count=5", "minSek=8", "interv=9"}},
        RebuildCase{"MillionsOfEmptyLines",
                    std::string(1 << 20, '\n') + "minSek=70\n" + std::string(1 << 20, '\r'),
                    {"Count=6", "minSek=70", "interv=300"}},
        // The text ends at its first NUL: nothing after it counts, in this
        // line or any later one, so the bytes around it never make a value.
        RebuildCase{"NulEndsTheText", "Count=7" + kNul + "9\r\ninterv=5\r\n", {"Count=7", "minSek=300", "interv=300"}},
        RebuildCase{"NulEndsTheTextFarOn",
                    "Count=7" + std::string(70000, ' ') + "\r\n" + kNul + "Count=9\r\n",
                    {"Count=7" + std::string(70000, ' '), "minSek=300", "interv=300"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
