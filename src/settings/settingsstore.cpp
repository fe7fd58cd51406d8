/*
 * Turns the settings file into three numbers within range, and typed texts back into file content
 * and a history line. Load sets the paths, the lines and the values; Apply edits those same lines
 * and writes to those same paths, so Load has to run first.
 */
#include "settings/settingsstore.h"

#include <algorithm>

#include "platform/errors.h"
#include "toolbox/history.h"
#include "toolbox/keylines.h"
#include "toolbox/textfiles.h"

namespace {

// Compares while the value is still 64 bits wide, so the narrowing cast cannot overflow: a count
// typed as 5000000000 becomes 100, not a wrapped number.
std::int32_t Clamp(std::int64_t value, SettingRange range) {
    return static_cast<std::int32_t>(std::clamp(value, range.low, range.high));
}

// A stored value as the game can use it: a text too long to convert takes
// its default, and every value lands inside the dialog's range.
std::int32_t StoredValue(const LineList& lines, std::string_view key, std::string_view fallback,
                         SettingRange range) {
    std::int64_t value = 0;
    try {
        value = ParseIntLoose(ReadKey(lines, key, fallback));
    } catch (const EConvertError&) {
        // An exception thrown here would leave the function, so each default must itself be
        // convertible.
        value = ParseIntLoose(fallback);
    }
    return Clamp(value, range);
}

}  // namespace

void SettingsStore::Load(std::string_view folder) {
    SettingsPath = Text(folder) + Text("\\Программа.ini"_w);
    LoadLines(SettingsLines, SettingsPath);
    RebuildSettingsLines(SettingsLines);
    SaveLines(SettingsLines, SettingsPath);

    HistoryPath = Text(folder) + Text("\\История.txt"_w);
    EnsureFile(HistoryPath);

    Values.SquareCount = StoredValue(SettingsLines, kCountKey, kCountDefault, kSquareCountRange);
    Values.MinShowMs = StoredValue(SettingsLines, kMinShowKey, kMinShowDefault, kMinShowRange);
    Values.GapMs = StoredValue(SettingsLines, kGapKey, kGapDefault, kGapRange);
}

void SettingsStore::Apply(const std::array<Text, 3>& typed) {
    // All three convert before anything changes.
    const std::int64_t count = ParseIntLoose(typed[0]);
    const std::int64_t minShow = ParseIntLoose(typed[1]);
    const std::int64_t gap = ParseIntLoose(typed[2]);
    Values = {Clamp(count, kSquareCountRange), Clamp(minShow, kMinShowRange), Clamp(gap, kGapRange)};

    // The clamped numbers are stored and logged, not the typed texts: a gap typed as 20 is written
    // as 50.
    WriteKey(SettingsLines, kCountKey, std::to_string(Values.SquareCount));
    WriteKey(SettingsLines, kMinShowKey, std::to_string(Values.MinShowMs));
    WriteKey(SettingsLines, kGapKey, std::to_string(Values.GapMs));
    SaveLines(SettingsLines, SettingsPath);
    AppendLine(HistoryPath, SettingsLine(Values.SquareCount, Values.MinShowMs, Values.GapMs));
}
