/*
 * Keeps settings as text lines of a key followed directly by its value; reading and writing both
 * go through FindKeyLine, so they agree on which line counts.
 */
#include "settings/keylines.h"

long long FindKeyLine(const LineList& lines, std::string_view key, long long defaultIndex) {
    // An empty key would otherwise be found in every line.
    if (key.empty()) return defaultIndex;
    long long found = defaultIndex;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(key) != Text::npos) found = static_cast<long long>(i);
    return found;
}

Text ReadKey(const LineList& lines, std::string_view key, std::string_view defaultText) {
    const long long i = FindKeyLine(lines, key, -1);
    if (i < 0) return Text(defaultText);
    const Text& line = lines[static_cast<std::size_t>(i)];
    // With the key "Count=", the line "Count=12" gives "12".
    return line.substr(line.find(key) + key.size());
}

Text KeyLine(const LineList& lines, std::string_view key, std::string_view defaultText) {
    return Text(key) + ReadKey(lines, key, defaultText);
}

void WriteKey(LineList& lines, std::string_view key, std::string_view value) {
    const auto count = static_cast<long long>(lines.size());
    // The size serves as "not found", since no line has that index.
    const long long i = FindKeyLine(lines, key, count);
    const Text line = Text(key) + Text(value);
    if (i == count)
        lines.push_back(line);
    else
        lines[static_cast<std::size_t>(i)] = line;
}
