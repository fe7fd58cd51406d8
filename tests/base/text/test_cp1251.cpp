// Windows-1251 text, its literal, and its UTF-8 and UTF-16 spellings for
// the system's file names.
#include <gtest/gtest.h>

#include "text/cp1251.h"

namespace {

TEST(Cp1251, LiteralIsEncodedAtCompileTime) {
    // Eight Cyrillic letters would take sixteen bytes in UTF-8, so a size of 8 known to the
    // compiler shows one byte per letter and a conversion done before run time.
    constexpr std::string_view title = "Квадрикс"_w;
    static_assert(title.size() == 8);
    EXPECT_EQ(Text(title), "\xCA\xE2\xE0\xE4\xF0\xE8\xEA\xF1");
    // These four signs lie outside the contiguous А–я block, so an offset alone could not place
    // them. The last letter is spelled \x61 because a plain "a" after \x20 would be read as
    // another hex digit.
    EXPECT_EQ(Text("Ёё№€ a"_w), "\xA8\xB8\xB9\x88\x20\x61");
}

TEST(Cp1251, EveryByteSurvivesTheSystemsSpellings) {
    // The bytes include NUL and 0x98, which has no character of its own, and both must come back
    // unchanged. A refusal would be an empty optional, which never equals the text.
    Text all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(cp1251::FromUtf8Exact(cp1251::ToUtf8(all)), all);
    EXPECT_EQ(cp1251::FromWideExact(cp1251::ToWide(all)), all);
    EXPECT_EQ(cp1251::ToUtf8("История.txt"_w), "История.txt");
    EXPECT_EQ(cp1251::ToWide("Ёж€"_w), L"\u0401\u0436\u20AC");
}

// An empty optional means the name is refused, which differs from the empty name, taken as an
// empty Text.
struct Utf8Case {
    const char* name;
    std::string utf8;
    std::optional<Text> text;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class FromUtf8Exact : public testing::TestWithParam<Utf8Case> {};

// A name from the system is taken only when it is well formed and every
// character has its byte; anything else would be mistaken for another name.
TEST_P(FromUtf8Exact, TakesOnlyWhatTheCodePageSpells) {
    EXPECT_EQ(cp1251::FromUtf8Exact(GetParam().utf8), GetParam().text);
}

// Refusals come in two kinds: well-formed characters without a byte, such as ü (C3 BC), and
// malformed input. C0 AF and E0 80 AF both spell "/" (2F) in too many bytes, and taking them would
// give one name several spellings.
INSTANTIATE_TEST_SUITE_P(
    Table, FromUtf8Exact,
    testing::Values(Utf8Case{"Cyrillic", "История.txt", Text("История.txt"_w)}, Utf8Case{"Empty", "", Text()},
                    Utf8Case{"Unassigned98", "\xC2\x98", Text("\x98")}, Utf8Case{"Euro", "\xE2\x82\xAC", Text("\x88")},
                    Utf8Case{"LatinWithDiaeresis", "\xC3\xBC", std::nullopt},
                    Utf8Case{"Chinese", "\xE6\xB8\xB8", std::nullopt},
                    Utf8Case{"BeyondTheBasicPlane", "\xF0\x9F\x98\x80", std::nullopt},
                    Utf8Case{"OverlongSlash", "\xC0\xAF", std::nullopt},
                    Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", std::nullopt},
                    Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", std::nullopt},
                    Utf8Case{"CutShort", "a\xD0", std::nullopt}, Utf8Case{"LoneContinuation", "\x80", std::nullopt},
                    Utf8Case{"NotUtf8AtAll", "\xCF\xF0\xE8", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(Cp1251, FromWideExactRefusesWhatTheCodePageLacks) {
    EXPECT_EQ(cp1251::FromWideExact(L"\u0401\u2116"), Text("Ё№"_w));
    EXPECT_EQ(cp1251::FromWideExact(L"a\u00FC"), std::nullopt);
    EXPECT_EQ(cp1251::FromWideExact(std::wstring{L'a', static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}),
              std::nullopt);
}

}  // namespace
