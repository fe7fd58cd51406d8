/*
 * Checks how a text is cut into a line list, how a list is joined back into text, and how one line
 * is fetched by its index. Cutting and joining meet in the table, where the normalised text must
 * equal the joined form of the expected lines.
 */
#include <gtest/gtest.h>

#include "text/linelist.h"

namespace {

struct CutCase {
    const char* name;
    std::string text;
    LineList lines;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class LineCutting : public testing::TestWithParam<CutCase> {};

TEST_P(LineCutting, CutsAndNormalises) {
    const CutCase& c = GetParam();
    // The list starts filled, so a cut that appended instead of replacing would fail, even for the
    // empty text.
    LineList lines = {"stale"};
    SetListText(lines, c.text);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(NormalizedListText(c.text), ListText(c.lines));
}

using namespace std::string_literals;
// The row with a NUL needs the s suffix: a plain literal would convert to a string ending before
// the NUL, and the row would prove nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, LineCutting,
    testing::Values(CutCase{"Empty", "", {}}, CutCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                    CutCase{"NoFinalBreak", "a\r\nb", {"a", "b"}}, CutCase{"LoneCr", "a\rb\r", {"a", "b"}},
                    CutCase{"LoneLf", "a\nb\n", {"a", "b"}}, CutCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                    CutCase{"TwoBreaksGiveEmptyLine", "a\r\n\r\nb", {"a", "", "b"}},
                    CutCase{"OnlyABreak", "\r\n", {""}}, CutCase{"BreaksAtTheEnd", "a\r\n\r\n", {"a", ""}},
                    CutCase{"StopsAtNul", "a\r\nb\0c\r\nd"s, {"a", "b"}}),
    [](const auto& info) { return info.param.name; });

TEST(ListText, EveryLineEndsInCrLf) {
    EXPECT_EQ(ListText({}), "");
    EXPECT_EQ(ListText({""}), "\r\n");
    EXPECT_EQ(ListText({"a", "b"}), "a\r\nb\r\n");
}

TEST(LineAt, OutsideTheListIsEmpty) {
    const LineList lines = {"x", "y"};
    EXPECT_EQ(LineAt(lines, 0), "x");
    EXPECT_EQ(LineAt(lines, 1), "y");
    EXPECT_EQ(LineAt(lines, 2), "");
    EXPECT_EQ(LineAt(lines, -1), "");
    EXPECT_EQ(LineAt({}, 0), "");
}

}  // namespace
