// Windows-1251 text through a widget's QString, and the plain C++ that
// must read characters as Qt does.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <random>

#include "qt/cp1251qt.h"
#include "text/editmask.h"
#include "text/shown.h"

namespace {

// One row of the table: bytes and unicode must each convert to the other, so a row may only hold
// text with an exact counterpart.
struct RoundTrip {
    const char* name;
    Text bytes;
    QString unicode;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of RoundTrip;
// without it a failure would dump the struct's raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class Cp1251RoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(Cp1251RoundTrip, BytesAndUnicodeMeet) {
    const RoundTrip& c = GetParam();
    EXPECT_EQ(cp1251::ToQString(c.bytes), c.unicode);
    EXPECT_EQ(cp1251::FromQString(c.unicode), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp1251RoundTrip,
                         testing::Values(RoundTrip{"CapitalYo", "\xA8", QString(QChar(0x0401))},
                                         RoundTrip{"SmallYo", "\xB8", QString(QChar(0x0451))},
                                         RoundTrip{"Numero", "\xB9", QString(QChar(0x2116))},
                                         RoundTrip{"Euro", "\x88", QString(QChar(0x20AC))},
                                         // 0x98 has no character of its own: it travels as U+0098.
                                         RoundTrip{"Unassigned98", "\x98", QString(QChar(0x0098))},
                                         RoundTrip{"CyrillicA", "\xC0\xE0", QString::fromUtf8("Аа")},
                                         RoundTrip{"CyrillicYa", "\xDF\xFF", QString::fromUtf8("Яя")},
                                         RoundTrip{"Ascii", "Count=6\r\n", QStringLiteral("Count=6\r\n")}),
                         [](const auto& info) { return info.param.name; });

TEST(Cp1251, EveryByteSurvivesAWidgetTrip) {
    Text all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    // Equality here also proves that no two bytes share a character, 0x00 and the unassigned 0x98
    // included.
    EXPECT_EQ(cp1251::FromQString(cp1251::ToQString(all)), all);
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // 漢 and ü have no byte here and give one mark each, € gives 0x88, and 😀, though two UTF-16
    // units, gives one mark, not two.
    EXPECT_EQ(cp1251::FromQString(QString::fromUtf8("a漢ü€😀")), "a??\x88?");
}

TEST(Cp1251, BrokenUtf8FromOutsideShowsAsQuestionMarks) {
    EXPECT_EQ(cp1251::FromQString(QString::fromUtf8("a\xFF\xD0\x9F")), "a?\xCF");
}

// The edit mask knows letters, digits and letter case without Qt; for every
// code unit a widget can hand it, it takes and turns what QChar would.
TEST(EditMaskAgainstQt, LettersDigitsAndCasesAreQts) {
    // 27 masks by 65536 units make about 1.8 million checks, so mismatches are counted and the
    // first ten spelled out in a single failure.
    std::string wrong;
    int mismatches = 0;
    for (char kind : std::string_view("cCaAlL09#")) {
        for (std::string_view letterCase : {"", ">", "<"}) {
            EditMask mask;
            mask.SetMask(Text(letterCase) + kind);
            for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
                const auto c = static_cast<char16_t>(unit);
                const QChar q(c);
                // Control codes below 0x20 have a byte, yet the mask must refuse them whatever its
                // kind.
                const bool fits = cp1251::ByteOf(unit) >= 0 && unit >= 0x20;
                const bool accepted = fits && (kind == 'a' || kind == 'A'                  ? q.isLetterOrNumber()
                                               : kind == 'l' || kind == 'L'                ? q.isLetter()
                                               : kind == '0' || kind == '9' || kind == '#' ? q.isDigit()
                                                                                           : true);
                // Turning may leave the code page: µ under '>' becomes U+039C, which is shown as
                // such but reported as '?'.
                const QChar turned = letterCase == ">" ? q.toUpper() : letterCase == "<" ? q.toLower() : q;
                // One mask serves all the units, so its place is emptied first; a refused unit
                // would otherwise leave the former character to be read.
                mask.Clear(0, 1);
                mask.Enter(0, std::u16string_view(&c, 1));
                const char16_t shown = mask.Shown().at(0);
                const Text reported = mask.FieldText();
                // '_' also marks an empty place, so for an entered '_' under kind 'c' only the
                // reported text tells taken from refused.
                if (shown != (accepted ? turned.unicode() : u'_') ||
                    reported != (accepted ? cp1251::FromQString(QString(turned)) : Text()))
                    if (++mismatches <= 10)
                        wrong += Text(letterCase) + kind + " U+" + QString::number(unit, 16).toStdString() + "\n";
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << wrong;
}

// A path is spelled as Qt reads UTF-8, well formed or not: every string of
// up to four bytes drawn from those that begin, continue or break a
// character, and longer ones of any bytes.
TEST(ShownPathAgainstQt, ReadsNamesAsQtDoes) {
    const auto same = [](const std::string& name) {
        // The length is passed because names may hold zero bytes, at which a C string would end.
        const QString qt = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        const std::filesystem::path path(name);
        return ShownPathUtf16(path) == qt.toStdU16String() && ShownPath(path) == cp1251::FromQString(qt);
    };
    const unsigned char kBytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBB, 0xBF, 0xC0,
                                    0xC1, 0xC2, 0xD0, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::vector<std::string> names{{}};
    // Each pass extends the strings the last one added, those in [from, to): 1, 22, 484, then
    // 10648 of them, which makes 245411 names with the empty one.
    for (std::size_t from = 0, length = 1; length <= 4; ++length) {
        const std::size_t to = names.size();
        for (std::size_t i = from; i < to; ++i)
            for (unsigned char b : kBytes) names.push_back(names[i] + static_cast<char>(b));
        from = to;
    }
    // The fixed seed gives the same names on each run, so a failure can be repeated.
    std::mt19937 random(30);
    for (int i = 0; i < 20000; ++i) {
        std::string name(static_cast<std::size_t>(random() % 16), '\0');
        // Half the draws are forced to 0x80 or above, so about three bytes in four are not ASCII
        // and multibyte sequences, whole or broken, are common.
        for (char& c : name) c = static_cast<char>(random() % 2 ? 0x80 + random() % 0x80 : random() % 0x100);
        names.push_back(name);
    }
    int wrong = 0;
    for (const std::string& name : names)
        if (!same(name) && ++wrong <= 10) ADD_FAILURE() << "spelled unlike Qt: " << testing::PrintToString(name);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(same("\xEF\xBB\xBF\xEF\xBB\xBFx"));  // a second byte order mark is a character
    EXPECT_TRUE(same("\xF0\x9F\x98\x80\xE6\xB8\xB8\xC3\xBC"));
}

}  // namespace
