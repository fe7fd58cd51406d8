// The tolerant number conversion of typed and stored values: the digits
// of any text, read as one number.
#pragma once

#include <cstdint>

#include "text/cp1251.h"

// Keeps the allowed characters, a leading minus and one inner comma only;
// "0" when nothing (or a lone minus) is left.
Text KeepOnlyChars(std::string_view text, std::string_view allowed);
// The digits of the text, with a leading minus, read as one number. Throws
// EConvertError when they do not fit in 64 bits.
std::int64_t ParseIntLoose(std::string_view text);
