// Text formatting with "%s" and "%d" placeholders, filled in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "text/cp1251.h"

using FormatArg = std::variant<std::string_view, std::int64_t>;

// Each %s takes its text unchanged and each %d a decimal integer; "%%" is a
// single per cent sign. What the arguments hold is never read as a format,
// and a placeholder left without an argument stays as it is.
Text Format(std::string_view format, std::initializer_list<FormatArg> args);

inline FormatArg Arg(std::string_view s) { return s; }
inline FormatArg Arg(const Text& s) { return std::string_view(s); }
inline FormatArg Arg(const char* s) { return std::string_view(s); }
inline FormatArg Arg(std::int64_t n) { return n; }
inline FormatArg Arg(int n) { return std::int64_t{n}; }
