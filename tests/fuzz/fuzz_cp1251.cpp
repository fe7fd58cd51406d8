// Windows-1251 text through a widget's QString, through UTF-8 and UTF-16
// and back; the exact UTF-8 reader of file names, and the spelling of a
// path for display, checked against Qt's.
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "qt/cp1251qt.h"
#include "text/shown.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

// UTF-8 from outside, as a widget would show it.
Text FromOutside(std::string_view utf8) {
    return cp1251::FromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Every byte has its character, so any text survives both trips.
    const QString shown = cp1251::ToQString(bytes);
    Check(shown.size() == static_cast<qsizetype>(size));
    Check(cp1251::FromQString(shown) == bytes);
    Check(FromOutside(cp1251::ToUtf8(bytes)) == bytes);
    Check(cp1251::FromUtf8Exact(cp1251::ToUtf8(bytes)) == bytes);
    Check(cp1251::FromWideExact(cp1251::ToWide(bytes)) == bytes);

    // The same bytes read as UTF-8 from outside: each character the code page
    // lacks becomes one "?", and what comes out goes round again unchanged.
    const Text fromOutside = FromOutside(bytes);
    Check(static_cast<qsizetype>(fromOutside.size()) ==
          static_cast<qsizetype>(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(size)).toUcs4().size()));
    Check(cp1251::FromQString(cp1251::ToQString(fromOutside)) == fromOutside);
    for (std::size_t i = 0; i < fromOutside.size(); ++i) {
        const auto b = static_cast<unsigned char>(fromOutside[i]);
        Check(cp1251::ByteOf(cp1251::CodePointOf(b)) == b);
    }

    // A name is taken exactly when Qt reads it without a loss and back.
    const std::optional<Text> exact = cp1251::FromUtf8Exact(bytes);
    Check(exact.has_value() == (cp1251::ToUtf8(fromOutside) == bytes));
    if (exact) Check(*exact == fromOutside);

    // The same bytes as a file's name: shown as Qt reads them.
    const std::filesystem::path path{std::string(bytes)};
    Check(ShownPath(path) == fromOutside);
    Check(ShownPathUtf16(path) == QString::fromUtf8(bytes.data(), static_cast<qsizetype>(size)).toStdU16String());
    return 0;
}
