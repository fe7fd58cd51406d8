// A list of text lines and its two conversions to and from one text.
#pragma once

#include <functional>
#include <vector>

#include "text/cp1251.h"

using LineList = std::vector<Text>;

inline constexpr std::string_view kCrLf = "\r\n";

// Every line followed by CR LF, the last one too.
Text ListText(const LineList& lines);

// Cuts a text into lines at CR LF, lone CR and lone LF. A break at the very
// end adds no empty line, and the cutting stops at a NUL byte.
void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& line);
void SetListText(LineList& lines, std::string_view text);
// The same as ListText of the lines SetListText cuts, in one pass.
Text NormalizedListText(std::string_view text);
// True when NormalizedListText would give the text back unchanged: no NUL,
// every break a CR LF, and a break at the end.
bool IsNormalListText(std::string_view text);

// The line at the index, or an empty text outside the list.
Text LineAt(const LineList& lines, long long index);
