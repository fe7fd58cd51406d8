// Windows-1251 text through a widget's QString, and the plain C++ that
// must read characters as Qt does.
#include <gtest/gtest.h>

#include <QString>

#include "qt/cp1251qt.h"
#include "text/editmask.h"

namespace {

struct RoundTrip {
    const char* name;
    Text bytes;
    QString unicode;
};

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
    EXPECT_EQ(cp1251::FromQString(cp1251::ToQString(all)), all);
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(cp1251::FromQString(QString::fromUtf8("a漢ü€😀")), "a??\x88?");
}

TEST(Cp1251, BrokenUtf8FromOutsideShowsAsQuestionMarks) {
    EXPECT_EQ(cp1251::FromQString(QString::fromUtf8("a\xFF\xD0\x9F")), "a?\xCF");
}

// The edit mask knows letters, digits and letter case without Qt; for every
// code unit a widget can hand it, it takes and turns what QChar would.
TEST(EditMaskAgainstQt, LettersDigitsAndCasesAreQts) {
    std::string wrong;
    int mismatches = 0;
    for (char kind : std::string_view("cCaAlL09#")) {
        for (std::string_view letterCase : {"", ">", "<"}) {
            EditMask mask;
            mask.SetMask(Text(letterCase) + kind);
            for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
                const auto c = static_cast<char16_t>(unit);
                const QChar q(c);
                const bool fits = cp1251::ByteOf(unit) >= 0 && unit >= 0x20;
                const bool accepted = fits && (kind == 'a' || kind == 'A'                  ? q.isLetterOrNumber()
                                               : kind == 'l' || kind == 'L'                ? q.isLetter()
                                               : kind == '0' || kind == '9' || kind == '#' ? q.isDigit()
                                                                                           : true);
                const QChar turned = letterCase == ">" ? q.toUpper() : letterCase == "<" ? q.toLower() : q;
                mask.Clear(0, 1);
                mask.Enter(0, std::u16string_view(&c, 1));
                const char16_t shown = mask.Shown().at(0);
                const Text reported = mask.FieldText();
                if (shown != (accepted ? turned.unicode() : u'_') ||
                    reported != (accepted ? cp1251::FromQString(QString(turned)) : Text()))
                    if (++mismatches <= 10)
                        wrong += Text(letterCase) + kind + " U+" + QString::number(unit, 16).toStdString() + "\n";
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << wrong;
}

}  // namespace
