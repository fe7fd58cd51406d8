// The Windows-1251 conversions for widgets, which need Qt.
#include <QList>
#include <QString>

#include "platform/cp1251.h"

namespace cp1251 {

QString ToQString(std::string_view text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    // The byte is made unsigned first: where char is signed, 0xC0 would otherwise be passed on as
    // a negative number.
    for (char c : text) out.append(QChar(static_cast<char16_t>(CodePointOf(static_cast<unsigned char>(c)))));
    return out;
}

Text FromQString(const QString& text) {
    Text out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // Whole code points are needed here: a character stored as a surrogate pair then gives one '?'
    // and not two.
    const auto ucs4 = text.toUcs4();
    for (char32_t cp : ucs4) {
        const int byte = ByteOf(cp);
        out.push_back(byte < 0 ? '?' : static_cast<char>(static_cast<unsigned char>(byte)));
    }
    return out;
}

Text FromUtf8(std::string_view utf8) {
    return FromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace cp1251
