// Windows-1251 text through a widget's QString.
#include <gtest/gtest.h>

#include <QString>

#include "qt/cp1251qt.h"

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

}  // namespace
