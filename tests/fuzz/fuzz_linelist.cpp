// Line cutting against a model that reads one byte at a time.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "linemodel.h"
#include "text/linelist.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> model = ModelLines(text, Nul::EndsText);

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
