#include "settings/settingsfile.h"

#include <array>
#include <optional>

#include "settings/settings.h"

Text SettingsFileName() { return Text("Программа.ini"_w); }

LineList RebuiltSettingsLines(std::string_view fileText) {
    // Only where each key last stands is kept, as a view into the text: the
    // file's lines are never held, however many it has.
    const std::array<const SettingSpec*, 3> settings = {&kCountSetting, &kMinShowSetting, &kGapSetting};
    std::array<std::optional<std::string_view>, 3> last;
    ForEachLine(fileText, [&](std::string_view line) {
        for (std::size_t i = 0; i < settings.size(); ++i)
            if (line.find(settings[i]->key) != std::string_view::npos) last[i] = line;
    });
    LineList rebuilt = {Text(kSettingsHeading)};
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const std::string_view key = settings[i]->key;
        Text line(key);
        if (last[i])
            line += last[i]->substr(last[i]->find(key) + key.size());
        else
            line += DefaultText(*settings[i]);
        rebuilt.push_back(std::move(line));
    }
    // No line of the text holds a break or a NUL, and neither does the
    // heading or a default: these four are already what the file will read as.
    return rebuilt;
}
