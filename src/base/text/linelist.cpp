#include "text/linelist.h"

Text ListText(const LineList& lines) {
    std::size_t size = 0;
    for (const Text& line : lines) size += line.size() + 2;
    Text out;
    out.reserve(size);
    for (const Text& line : lines) {
        out += line;
        out += kCrLf;
    }
    return out;
}

void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& line) {
    text = text.substr(0, text.find('\0'));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t brk = start;
        while (brk < text.size() && text[brk] != '\r' && text[brk] != '\n') ++brk;
        if (brk == text.size()) {
            line(text.substr(start));
            return;
        }
        line(text.substr(start, brk - start));
        start = brk + 1;
        if (text[brk] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
}

void SetListText(LineList& lines, std::string_view text) {
    lines.clear();
    ForEachLine(text, [&](std::string_view l) { lines.emplace_back(l); });
}

Text NormalizedListText(std::string_view text) {
    Text out;
    out.reserve(text.size() + 2);
    ForEachLine(text, [&](std::string_view l) {
        out += l;
        out += kCrLf;
    });
    return out;
}

Text LineAt(const LineList& lines, long long index) {
    if (index < 0 || index >= static_cast<long long>(lines.size())) return {};
    return lines[static_cast<std::size_t>(index)];
}

bool IsNormalListText(std::string_view text) {
    if (text.empty()) return true;
    if (text.size() < 2 || text.substr(text.size() - 2) != kCrLf) return false;
    if (text.find('\0') != std::string_view::npos) return false;
    // Every LF has its CR before it and every CR its LF after it.
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r') return false;
    for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1))
        if (at + 1 == text.size() || text[at + 1] != '\n') return false;
    return true;
}
