#include "settings/settingsstore.h"

#include <algorithm>

#include "history/lines.h"
#include "platform/errors.h"
#include "toolbox/filesplace.h"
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
    } catch (const EConvertError&) {}
    return setting.byDefault;
}

// The settings file's bytes, empty when there is none, nothing when it is
// there but cannot be read. Read whole (64 MiB at most) and never held as
// lines, so that a file of millions of empty lines costs no more than its
// bytes.
std::optional<Text> ReadSettings(const std::optional<FilePath>& found) {
    if (!found) return Text();
    return ReadWholeFile(*found);
}

}  // namespace

void SettingsStore::Load(const FilePath& folder) {
    // One file for loading and for every save, whatever other spellings of
    // its name stand beside it.
    SettingsPath = folder / platform::OsName(SettingsFileName());
    const std::optional<FilePath> found = LocateFileNoCase(SettingsPath);
    if (found) SettingsPath = *found;
    const std::optional<Text> text = ReadSettings(found);
    SettingsLines = RebuiltSettingsLines(text.value_or(Text()));
    // What could not be read may still be the player's: it is not written over.
    if (text) Save(SettingsLines);
    TakeValues();
}

bool SettingsStore::Save(const LineList& lines) {
    if (SaveLines(lines, SettingsPath)) return true;
    if (faults_) faults_->Failed(WriteFaults::Kind::Settings, SettingsPath);
    return false;
}

void SettingsStore::Load(const FilesPlace& place) {
    if (place.Kept()) {
        Load(place.folder);
        return;
    }
    SettingsPath.clear();
    std::optional<Text> text;
    if (!place.readFrom.empty())
        text = ReadSettings(LocateFileNoCase(place.readFrom / platform::OsName(SettingsFileName())));
    SettingsLines = RebuiltSettingsLines(text.value_or(Text()));
    TakeValues();
}

void SettingsStore::TakeValues() {
    Values.SquareCount = StoredValue(SettingsLines, kCountSetting);
    Values.MinShowMs = StoredValue(SettingsLines, kMinShowSetting);
    Values.GapMs = StoredValue(SettingsLines, kGapSetting);
}

bool SettingsStore::Apply(const std::array<Text, 3>& typed) {
    // All three convert before anything changes.
    const std::int64_t count = ParseIntLoose(typed[0]);
    const std::int64_t minShow = ParseIntLoose(typed[1]);
    const std::int64_t gap = ParseIntLoose(typed[2]);
    const Settings values{Clamp(count, kCountSetting.dialog), Clamp(minShow, kMinShowSetting.dialog),
                          Clamp(gap, kGapSetting.dialog)};

    LineList lines = SettingsLines;
    WriteKey(lines, kCountSetting.key, std::to_string(values.SquareCount));
    WriteKey(lines, kMinShowSetting.key, std::to_string(values.MinShowMs));
    WriteKey(lines, kGapSetting.key, std::to_string(values.GapMs));
    if (!SettingsPath.empty() && !Save(lines)) return false;
    Values = values;
    SettingsLines = std::move(lines);
    history_.Add(history::SettingsLine(Values.SquareCount, Values.MinShowMs, Values.GapMs));
    return true;
}
