// Program-wide settings that the windows share: the application's title and
// how long a hint stays up.
#pragma once

#include "text/cp1251.h"

void SetApplicationTitle(std::string_view title);
const Text& ApplicationTitle();

void SetHintHidePause(int ms);
int HintHidePause();
