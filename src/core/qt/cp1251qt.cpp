/*
 * Converts between single-byte Windows-1251 text and Qt's UTF-16 strings, one character at a time,
 * through CodePointOf and ByteOf.
 */
#include "qt/cp1251qt.h"

#include <QList>

namespace cp1251 {

QString ToQString(std::string_view text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) out.append(QChar(static_cast<char16_t>(CodePointOf(static_cast<unsigned char>(c)))));
    return out;
}

Text FromQString(const QString& text) {
    Text out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // Whole code points, not UTF-16 units: a surrogate pair gives one "?", not two.
    const auto ucs4 = text.toUcs4();
    for (char32_t cp : ucs4) {
        const int byte = ByteOf(cp);
        out.push_back(byte < 0 ? '?' : static_cast<char>(static_cast<unsigned char>(byte)));
    }
    return out;
}

}  // namespace cp1251
