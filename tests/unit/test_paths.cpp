#include <gtest/gtest.h>

#include "toolbox/paths.h"

namespace {

struct PathCase {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
    const char* fileName;
};

// Test names keep no backslash: the test runner's lists would read it as an escape.
void PrintTo(const PathCase& c, std::ostream* os) {
    for (const char* p = c.path; *p; ++p) *os << (*p == '\\' ? '|' : *p);
}

class SplitPathTable : public testing::TestWithParam<PathCase> {};

TEST_P(SplitPathTable, PartsAndFileName) {
    const PathCase& c = GetParam();
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.folder, c.folder);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.extension, c.extension);
    EXPECT_EQ(FolderOf(c.path), c.folder);
    EXPECT_EQ(FileNameOf(c.path), c.fileName);
}

INSTANTIATE_TEST_SUITE_P(Examples, SplitPathTable,
                         testing::Values(PathCase{R"(C:\Games\Set\notes.txt)", R"(C:\Games\Set)", "notes", "txt", "notes.txt"},
                                         PathCase{"C:/Games/list", "C:/Games", "list", "", "list"},
                                         PathCase{R"(D:\Old.dir\readme)", R"(D:\Old.dir)", "readme", "", "readme"},
                                         PathCase{R"(C:\Games\a.b.c)", R"(C:\Games)", "a.b", "c", "a.b.c"},
                                         PathCase{R"(C:\Games\name.)", R"(C:\Games)", "name", "", "name"},
                                         PathCase{R"(C:\Games\a..)", R"(C:\Games)", "a.", "", "a"},
                                         PathCase{"notes.txt", "", "notes", "txt", "notes.txt"},
                                         PathCase{R"(C:\Games\)", R"(C:\Games)", "", "", ""},
                                         PathCase{R"(/tmp\mixed/sep\x.ini)", R"(/tmp\mixed/sep)", "x", "ini", "x.ini"}));

TEST(LowerCp1251, LowersOnlyLatinAndTheMainCyrillicCapitals) {
    for (int b = 0; b < 256; ++b) {
        const Text in(1, static_cast<char>(b));
        const bool lowered = (b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDF);
        const auto expected = static_cast<unsigned char>(lowered ? b + 0x20 : b);
        EXPECT_EQ(static_cast<unsigned char>(LowerCp1251(in)[0]), expected) << "byte " << b;
    }
    EXPECT_EQ(LowerCp1251("История.TXT"_w), Text("история.txt"_w));
    EXPECT_NE(LowerCp1251("Ёлка"_w), LowerCp1251("ёлка"_w));
}

TEST(TrimSpaces, OnlySpacesCount) {
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(TrimSpaces("   "), "");
    EXPECT_EQ(TrimSpaces(""), "");
    EXPECT_EQ(TrimSpaces("\t x \t"), "\t x \t");
}

}  // namespace
