// Line cutting against a model that reads one byte at a time.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolbox/linelist.h"

namespace {

// CR LF, lone CR and lone LF each end a line; a break at the end opens no
// further line; a NUL ends the text.
std::vector<std::string> ModelLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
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

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> model = ModelLines(text);

    std::vector<std::string> seen;
    ForEachLine(text, [&](std::string_view l) { seen.emplace_back(l); });
    Check(seen == model);

    LineList lines = {"left over"};
    SetListText(lines, text);
    Check(lines == model);

    const Text normal = NormalizedListText(text);
    Check(normal == ListText(model));
    Check(IsNormalListText(normal));
    Check(IsNormalListText(text) == (normal == text));
    Check(NormalizedListText(normal) == normal);
    return 0;
}
