// The fuzzers' model of how text is cut into lines, one byte at a time:
// CR LF, lone CR and lone LF each end a line, and a break at the end opens no
// further line. Where NUL ends the text (the line list), the model stops there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class Nul { EndsText, IsAByte };

inline std::vector<std::string> ModelLines(std::string_view text, Nul nul) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size() && !(nul == Nul::EndsText && text[i] == '\0'); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open) lines.push_back(line);
    return lines;
}
