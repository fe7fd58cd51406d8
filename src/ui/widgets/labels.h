// Labels as the designs have them: a lone CR breaks a line, and an
// auto-sized label takes the size of its text.
#pragma once

#include "text/cp1251.h"

class QLabel;

void SetCaption(QLabel* label, std::string_view text);
