// The letter and space helpers on Windows-1251 bytes.
#include <gtest/gtest.h>

#include "text/letters.h"

namespace {

TEST(LowerCp1251, LowersOnlyLatinAndTheMainCyrillicCapitals) {
    for (int b = 0; b < 256; ++b) {
        // The text is built by count and byte, so that byte 0 also makes a text of length one.
        const Text in(1, static_cast<char>(b));
        const bool lowered = (b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDF);
        const auto expected = static_cast<unsigned char>(lowered ? b + 0x20 : b);
        EXPECT_EQ(static_cast<unsigned char>(LowerCp1251(in)[0]), expected) << "byte " << b;
    }
    EXPECT_EQ(LowerCp1251("История.TXT"_w), Text("история.txt"_w));
    // Ё is A8 and ё is B8, both outside C0–DF, so names differing only in this letter stay
    // different.
    EXPECT_NE(LowerCp1251("Ёлка"_w), LowerCp1251("ёлка"_w));
}

TEST(TrimSpaces, OnlySpacesCount) {
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(TrimSpaces("   "), "");
    EXPECT_EQ(TrimSpaces(""), "");
    // A tab stops the trimming.
    EXPECT_EQ(TrimSpaces("\t x \t"), "\t x \t");
}

}  // namespace
