// The settings file's layout as a start rebuilds it.
#include <gtest/gtest.h>

#include "settings/keylines.h"
#include "settings/settingsfile.h"

namespace {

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
