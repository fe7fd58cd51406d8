// Windows-1251 text at the widgets, which need Qt.
#pragma once

#include <QString>

#include "text/cp1251.h"

namespace cp1251 {

// Every byte has its character.
QString ToQString(std::string_view text);
// A character that Windows-1251 lacks becomes "?".
Text FromQString(const QString& text);

}  // namespace cp1251
