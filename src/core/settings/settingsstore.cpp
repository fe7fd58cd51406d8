#include "settings/settingsstore.h"

#include <algorithm>

#include "platform/errors.h"
#include "toolbox/filesplace.h"
#include "toolbox/history.h"
#include "toolbox/keylines.h"
#include "toolbox/textfiles.h"

namespace {

std::int32_t Clamp(std::int64_t value, SettingRange range) {
    return static_cast<std::int32_t>(std::clamp(value, range.low, range.high));
}

// A stored value as read, unless the game cannot play it (a text too long
// to convert included): then its default.
std::int32_t StoredValue(const LineList& lines, const SettingSpec& setting) {
    try {
        const std::int64_t value = ParseIntLoose(ReadKey(lines, setting.key, DefaultText(setting)));
        if (value >= setting.playable.low && value <= setting.playable.high) return static_cast<std::int32_t>(value);
    } catch (const EConvertError&) {
    }
    return setting.byDefault;
}

}  // namespace

void SettingsStore::Load(const FilePath& folder) {
    // One file for loading and for every save, whatever other spellings of
    // its name stand beside it.
    SettingsPath = folder / platform::OsName(SettingsFileName());
    const std::optional<FilePath> found = LocateFileNoCase(SettingsPath);
    if (found) SettingsPath = *found;
    const bool read = LoadLines(SettingsLines, SettingsPath);
    RebuildSettingsLines(SettingsLines);
    // What could not be read may still be the player's: it is not written over.
    if (read || !found) SaveLines(SettingsLines, SettingsPath);
    TakeValues();
}

void SettingsStore::Load(const FilesPlace& place) {
    if (place.Kept()) {
        Load(place.folder);
        return;
    }
    SettingsPath.clear();
    SettingsLines.clear();
    if (!place.readFrom.empty()) LoadLines(SettingsLines, place.readFrom / platform::OsName(SettingsFileName()));
    RebuildSettingsLines(SettingsLines);
    TakeValues();
}

void SettingsStore::TakeValues() {
    Values.SquareCount = StoredValue(SettingsLines, kCountSetting);
    Values.MinShowMs = StoredValue(SettingsLines, kMinShowSetting);
    Values.GapMs = StoredValue(SettingsLines, kGapSetting);
}

void SettingsStore::Apply(const std::array<Text, 3>& typed) {
    // All three convert before anything changes.
    const std::int64_t count = ParseIntLoose(typed[0]);
    const std::int64_t minShow = ParseIntLoose(typed[1]);
    const std::int64_t gap = ParseIntLoose(typed[2]);
    Values = {Clamp(count, kCountSetting.dialog), Clamp(minShow, kMinShowSetting.dialog), Clamp(gap, kGapSetting.dialog)};

    WriteKey(SettingsLines, kCountSetting.key, std::to_string(Values.SquareCount));
    WriteKey(SettingsLines, kMinShowSetting.key, std::to_string(Values.MinShowMs));
    WriteKey(SettingsLines, kGapSetting.key, std::to_string(Values.GapMs));
    if (!SettingsPath.empty()) SaveLines(SettingsLines, SettingsPath);
    history_.Add(SettingsLine(Values.SquareCount, Values.MinShowMs, Values.GapMs));
}
