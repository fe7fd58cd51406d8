// Key lines ("Count=12") in a line list: found, read and written.
#include <gtest/gtest.h>

#include "settings/keylines.h"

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

}  // namespace
