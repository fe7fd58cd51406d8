// The text files as the game reads and writes them, on any system.
#include "support/folderfixture.h"

namespace {

TEST(CountsAsFile, ExactlyTheThirtyEightSets) {
    int accepted = 0;
    // Going through all 65536 values pins the exact number accepted, so a set wrongly let in or
    // dropped shows even if the samples below miss it.
    for (std::uint32_t v = 0; v < 0x10000; ++v) accepted += CountsAsFile(v);
    EXPECT_EQ(accepted, 38);
    for (std::uint32_t v : {0x01u, 0x07u, 0x20u, 0x27u, 0x80u, 0x122u, 0x800u, 0x826u, 0x2006u, 0x2026u, 0x2822u})
        EXPECT_TRUE(CountsAsFile(v)) << std::hex << v;
    // Several of these differ from an accepted value in the lowest bit alone: 0x122 counts and
    // 0x123 does not, likewise 0x826 and 0x827. The sets are therefore listed combinations, not
    // the result of testing one bit.
    for (std::uint32_t v : {0x00u, 0x10u, 0x30u, 0x40u, 0x100u, 0x123u, 0x827u, 0x2000u, 0x2027u, 0x2823u, 0x400u})
        EXPECT_FALSE(CountsAsFile(v)) << std::hex << v;
}

TEST_F(TextFiles, FileExistsNoCaseIgnoresTheCaseOfLatinAndMainCyrillicLetters) {
    Write("История.txt"_w, "");
    Write("ёлка.txt"_w, "");
    fs::create_directory(Os("data.txt"));
    EXPECT_TRUE(FileExistsNoCase(P("история.TXT"_w)));
    // The file on disk starts with the small ё; this pair of letters is not folded, while И and и
    // above are.
    EXPECT_FALSE(FileExistsNoCase(P("Ёлка.txt"_w)));
    EXPECT_FALSE(FileExistsNoCase(P("data.txt")));
    EXPECT_FALSE(FileExistsNoCase(P("missing.txt")));
    // The folder of the file asked about stays the current folder.
    EXPECT_EQ(fs::current_path(), fs::canonical(Root()));
}

TEST_F(TextFiles, FileExistsNoCaseWithAMissingFolderLeavesTheCurrentFolder) {
    const fs::path before = fs::current_path();
    // The current folder moves only when the folder asked about exists.
    EXPECT_FALSE(FileExistsNoCase(P("nowhere\\file.txt")));
    EXPECT_EQ(fs::current_path(), before);
}

struct LoadCase {
    const char* name;
    std::string bytes;
    LineList lines;
};

// GoogleTest calls this to print a parameter; without it a failure would dump the raw bytes of the
// case.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadLinesTable : public TextFiles, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadLinesTable, ReadsTheLines) {
    Write("f.txt", GetParam().bytes);
    // The old line must be gone in every case, even for the empty file, which loads as no lines
    // and still answers true.
    LineList lines = {"old"};
    EXPECT_TRUE(LoadLines(lines, P("F.TXT")));
    EXPECT_EQ(lines, GetParam().lines);
}

// Makes exactly kReadBlock bytes, line break included, so that what follows starts in the next
// read.
std::string Block(const std::string& start, char fill) {
    std::string b = start;
    b.resize(platform::kReadBlock - 2, fill);
    return b + "\r\n";
}

// In NulInALaterBlock the first line is "one" plus kReadBlock - 5 letters, which is kReadBlock - 2
// before its break. The second block then ends at "tail", and "last" is never reached.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadLinesTable,
    testing::Values(LoadCase{"Empty", "", {}}, LoadCase{"NoFinalBreak", "a\r\nb", {"a", "b"}},
                    LoadCase{"NulEndsTheText", "first\r\nsec\0ond\r\nthird\r\n"s, {"first", "sec"}},
                    // Also in a later block: the next block is not joined to what stands before the NUL.
                    LoadCase{"NulInALaterBlock",
                             Block("one", 'a') + Block("tail\0dropped"s, 'b') + "last\r\n",
                             {"one" + std::string(platform::kReadBlock - 5, 'a'), "tail"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(TextFiles, LoadLinesOfAMissingFileEmptiesTheList) {
    LineList lines = {"old"};
    EXPECT_FALSE(LoadLines(lines, P("missing.txt")));
    EXPECT_TRUE(lines.empty());
}

TEST_F(TextFiles, SaveLinesWritesCrLfAndStopsAtTheFirstNul) {
    EXPECT_TRUE(SaveLines({}, P("empty.txt")));
    EXPECT_EQ(Read("empty.txt"), "");
    // The NUL ends the whole text, not just its line: "c", the break after it and "d" are all
    // dropped, and the save still answers true.
    EXPECT_TRUE(SaveLines({"a", "b\0c"s, "d"}, P("cut.txt")));
    EXPECT_EQ(Read("cut.txt"), "a\r\nb");
    EXPECT_TRUE(SaveLines({"Count=6", "x"}, P("ok.txt")));
    EXPECT_EQ(Read("ok.txt"), "Count=6\r\nx\r\n");
}

TEST_F(TextFiles, SaveLinesWritesTheFileFoundUnderAnotherCase) {
    Write("История.txt"_w, "old\r\n");
    EXPECT_TRUE(SaveLines({"new"}, P("история.TXT"_w)));
    EXPECT_EQ(Read("История.txt"_w), "new\r\n");
    // The save keeps the name found on disk, so the spelling asked for must not turn up in the
    // folder.
    EXPECT_FALSE(Listed("история.TXT"_w));
}

}  // namespace
