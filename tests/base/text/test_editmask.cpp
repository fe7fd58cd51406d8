// The edit mask without a widget: its syntax, and what entering, setting,
// deleting and taking text do to its places.
#include <gtest/gtest.h>

#include "text/editmask.h"

namespace {

// Windows-1251 text as a widget hands it in.
std::u16string U(std::string_view text) {
    std::u16string out;
    for (char c : text) out += static_cast<char16_t>(cp1251::CodePointOf(static_cast<unsigned char>(c)));
    return out;
}

// What the field shows, in the code page ("?" for what it lacks).
Text Shown(const EditMask& mask) {
    Text out;
    for (char16_t c : mask.Shown()) {
        const int byte = cp1251::ByteOf(c);
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return out;
}

EditMask Masked(std::string_view mask, std::string_view text = {}) {
    EditMask m;
    m.SetMask(mask);
    m.SetText(text);
    return m;
}

// Named first: a local made straight from such a literal crashes clang 14.
constexpr std::string_view kSmallZhQ = "1ж2q"_w, kZhQ = "жq"_w, kSmall = "ёїґя"_w, kCapitals = "ЁЇҐЯ"_w, kMicro = "µ"_w;

struct SyntaxCase {
    const char* name;
    Text mask;
    std::u16string entered;  // at the start, at once
    Text shown, reported;
};

void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << c.name; }

class EditMaskSyntax : public testing::TestWithParam<SyntaxCase> {};

TEST_P(EditMaskSyntax, TakesWhatEachPositionAccepts) {
    const SyntaxCase& c = GetParam();
    EditMask mask = Masked(c.mask);
    mask.Enter(0, c.entered);
    EXPECT_EQ(Shown(mask), c.shown);
    EXPECT_EQ(mask.FieldText(), c.reported);
}

INSTANTIATE_TEST_SUITE_P(Table, EditMaskSyntax,
                         testing::Values(SyntaxCase{"DigitsOnly", "000", u"1a2", "12_", "12"},
                                         SyntaxCase{"EveryDigitKind", "09#", u"x1y2z3", "123", "123"},
                                         SyntaxCase{"LettersOnly", "LL", U(kSmallZhQ), Text(kZhQ), Text(kZhQ)},
                                         SyntaxCase{"LettersOrDigits", "AAA", u"-1 b", "1b_", "1b"},
                                         SyntaxCase{"AnyCharacter", "ccc", u"- ;", "- ;", "- ;"},
                                         SyntaxCase{"LiteralKept", "00-00", u"1234", "12-34", "12-34"},
                                         SyntaxCase{"LiteralLeftOut", "00-00;0;_", u"1234", "12-34", "1234"},
                                         SyntaxCase{"BlankOfItsOwn", "00-00;1;*", u"1", "1*-**", "1"},
                                         SyntaxCase{"EscapedLiterals", "\\0\\L0", u"5", "0L5", "0L5"},
                                         SyntaxCase{"LetterCases", ">cc<cc<>cc", u"aaBBcC", "AAbbcC", "AAbbcC"},
                                         SyntaxCase{"CyrillicCapitals", ">llll", U(kSmall), Text(kCapitals),
                                                    Text(kCapitals)},
                                         SyntaxCase{"CyrillicSmall", "<llll", U(kCapitals), Text(kSmall), Text(kSmall)},
                                         // The micro sign's capital is the Greek Mu, which the code page lacks.
                                         SyntaxCase{"CapitalOutsideTheCodePage", ">c", U(kMicro), "?", "?"},
                                         // Only what the code page spells: no ü, no character beyond the
                                         // basic plane (neither half of its pair), no control.
                                         SyntaxCase{"OutsideTheCodePage", "ccc",
                                                    u"\u00FC\U0001F600\t\x1F"
                                                    u"a",
                                                    "a__", "a"},
                                         SyntaxCase{"NoMorePlacesThanTheMask", "cc", u"abc", "ab", "ab"}),
                         [](const auto& info) { return info.param.name; });

TEST(EditMask, NoPositionsIsNoMask) {
    const EditMask mask = Masked(";0;_");
    EXPECT_FALSE(mask.Masked());
    EXPECT_EQ(mask.InputPositions(), 0);
    EXPECT_EQ(Masked("00-00").InputPositions(), 4);
    EXPECT_EQ(Masked("00-00").Places(), 5);
}

// Text enters no further than the end of what is typed; inside the text it
// overwrites. The caret goes to the next position, past literals.
TEST(EditMask, EntersNoFurtherThanTheTypedText) {
    EditMask mask = Masked("cccccc");
    EXPECT_EQ(mask.Enter(0, u"ab"), 2);
    EXPECT_EQ(mask.Enter(5, u"c"), 3);
    EXPECT_EQ(Shown(mask), "abc___");
    EXPECT_EQ(mask.Enter(1, u"X"), 2);
    EXPECT_EQ(Shown(mask), "aXc___");
    EXPECT_EQ(mask.TextEnd(), 3);

    EditMask date = Masked("00-00");
    EXPECT_EQ(date.Enter(0, u"12"), 3);
    // A refused character moves nothing.
    EXPECT_EQ(date.Enter(3, u"x"), 3);
    EXPECT_EQ(date.Enter(3, u"34"), 5);
    EXPECT_EQ(Shown(date), "12-34");
}

// Setting the text goes position by position: a space or a refused
// character leaves its position untyped, where entering it would skip it.
TEST(EditMask, SetTextGoesPositionByPosition) {
    EditMask mask = Masked("000", "1x2");
    EXPECT_EQ(Shown(mask), "1_2");
    EXPECT_EQ(mask.FieldText(), "1 2");
    mask.SetText("a c");
    EXPECT_EQ(Shown(mask), "___");
    EXPECT_EQ(Masked("ccc", "a c").FieldText(), "a c");
    EXPECT_EQ(Shown(Masked("ccc", "a c")), "a_c");
}

TEST(EditMask, BackspaceAndDeletePassOverLiterals) {
    EditMask mask = Masked("00-00", "1234");
    EXPECT_EQ(mask.Backspace(3), 1);  // the caret after "-"
    EXPECT_EQ(Shown(mask), "1_-34");
    mask.Delete(2);  // the caret before "-"
    EXPECT_EQ(Shown(mask), "1_-_4");
    EXPECT_EQ(mask.FieldText(), "1 - 4");
    EXPECT_EQ(mask.Backspace(0), -1);
    mask.Delete(5);
    EXPECT_EQ(Shown(mask), "1_-_4");
}

// What a cut or copy takes: the places as the field reports them, never the
// blanks past the text.
TEST(EditMask, TakesNoBlanksPastTheText) {
    EXPECT_EQ(Masked("cccccc", "ab").Taken(0, 6), u"ab");
    EXPECT_EQ(Masked("ccc", "a c").Taken(0, 3), u"a c");
    EXPECT_EQ(Masked("00-00", "12").Taken(0, 5), u"12-");
    EXPECT_EQ(Masked("cccc", "abcd").Taken(1, 3), u"bc");
    EXPECT_EQ(Masked("cccc", "abcd").Taken(-2, 9), u"abcd");
}

// Text changed past the mask (a line edit's own insert or setText) is typed
// over what the field showed.
TEST(EditMask, ChangesPastTheMaskAreTypedOver) {
    EditMask mask = Masked("00-00", "1234");
    EXPECT_EQ(mask.TakeChange(u"12-34", u"192-34"), 3);  // an insert overwrites
    EXPECT_EQ(Shown(mask), "19-34");
    EXPECT_EQ(mask.TakeChange(u"19-34", u"9x8-34"), 3);  // a selection replaced
    EXPECT_EQ(Shown(mask), "98-34");
    EXPECT_EQ(mask.TakeChange(u"98-34", u"98"), 3);  // what went is cleared
    EXPECT_EQ(Shown(mask), "98-__");

    EditMask name = Masked(">c<ccc");
    name.TakeChange(U(Shown(name)), u"\u0430\u043D\u043D\u0430");
    EXPECT_EQ(name.FieldText(), "Анна"_w);
}

TEST(EditMask, PasswordCharacterHidesTheText) {
    EditMask mask = Masked("cccc", "ab");
    EXPECT_FALSE(mask.Hides());
    mask.SetPasswordChar('*');
    EXPECT_TRUE(mask.Hides());
    EXPECT_EQ(Shown(mask), "**__");
    EXPECT_EQ(mask.FieldText(), "ab");
    mask.SetPasswordChar('\xB9');  // №
    EXPECT_EQ(Shown(mask), "\xB9\xB9__");
    mask.SetPasswordChar(0);
    EXPECT_EQ(Shown(mask), "ab__");
}

}  // namespace
