// Rebuilding the settings lines of any file's text: the heading and the
// three key lines of its line list, with their value texts kept. (A second
// rebuild may differ: a value that holds another key, such as
// minSek=Count=5, is found again later.)
#include <cstdint>
#include <cstdlib>

#include "settings/keylines.h"
#include "settings/settings.h"
#include "settings/settingsfile.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LineList file;
    SetListText(file, text);
    const LineList lines = RebuiltSettingsLines(text);
    Check(lines.size() == 4);
    Check(lines[0] == kSettingsHeading);
    Check(lines[1] == KeyLine(file, kCountSetting.key, DefaultText(kCountSetting)));
    Check(lines[2] == KeyLine(file, kMinShowSetting.key, DefaultText(kMinShowSetting)));
    Check(lines[3] == KeyLine(file, kGapSetting.key, DefaultText(kGapSetting)));
    return 0;
}
