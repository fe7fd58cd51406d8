// Names, paths and messages as they leave the program for a window or a
// terminal.
#include <gtest/gtest.h>

#include "text/shown.h"

namespace {

// What the system names in UTF-8 (UTF-16 on Windows) a message spells in
// the code page, "?" for each character it lacks; a window shows it whole.
TEST(ShownPath, SpellsWhatTheCodePageHas) {
    const std::filesystem::path ours(u8"/home/Пётр/История.txt");
    EXPECT_EQ(ShownPath(ours), "/home/Пётр/История.txt"_w);
    EXPECT_EQ(ShownPathUtf16(ours), u"/home/Пётр/История.txt");
    const std::filesystem::path foreign(u8"/tmp/ü漢😀€");
    EXPECT_EQ(ShownPath(foreign), "/tmp/???\x88");
    EXPECT_EQ(ShownPathUtf16(foreign), u"/tmp/ü漢😀€");
}

TEST(TerminalText, IsUtf8WithTheControlsShown) { EXPECT_EQ(TerminalText("Имя\x1B[2J\\"_w), "Имя\\x1B[2J\\\\"); }

}  // namespace
