#include "keeping/settingsstore.h"

#include <algorithm>

#include "files/textfiles.h"
#include "history/append.h"
#include "history/lines.h"
#include "keeping/filesplace.h"
#include "settings/keylines.h"
#include "settings/settings.h"
#include "settings/settingsfile.h"
#include "text/errors.h"
#include "text/looseint.h"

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

// A start or a save waits for another copy's turn at the folder as long as
// a history line does: its rebuild, its save or its line take milliseconds,
// and a turn held longer (a copy stopped in it, another user's lock) is not
// waited out.
constexpr int kTurnWaitMs = history::kLongestTurnMs;
// How often a start reads the file again when another copy saved it between
// the reading and the writing.
constexpr int kReadings = 3;

// True when the file holds exactly these bytes, compared block by block as
// it is read again, so that no second copy of them is held.
bool Holds(const FilePath& file, std::string_view bytes) {
    std::size_t at = 0;
    bool same = true;
    const platform::FileStatus status = platform::RetryFileCall([&] {
        at = 0;
        same = true;
        return platform::ReadFileBlocks(file, [&](std::string_view block) {
            same = same && bytes.substr(std::min(at, bytes.size()), block.size()) == block;
            at += block.size();
        });
    });
    return status == platform::FileStatus::Done && same && at == bytes.size();
}

// True when nobody saved the settings since they were read: the same file
// stands under the name with the same bytes, or still none.
bool Unchanged(const FilePath& asked, const std::optional<FilePath>& found, std::string_view bytes) {
    const std::optional<FilePath> now = LocateFileNoCase(asked);
    if (!found || !now) return !found && !now;
    return *now == *found && Holds(*now, bytes);
}

}  // namespace

void SettingsStore::Load(const FilePath& folder) {
    const FilePath asked = folder / platform::OsName(SettingsFileName());
    // Another copy's save waits for this reading, rebuilding and writing, so
    // that the rebuild never puts back the values that copy has just saved.
    // Where the turn does not come in time, the check before the write
    // still sees such a save.
    platform::FolderLock turn(folder);
    turn.Acquire(kTurnWaitMs);
    for (int reading = 1;; ++reading) {
        // One file for loading and for every save, whatever other spellings
        // of its name stand beside it.
        const std::optional<FilePath> found = LocateFileNoCase(asked);
        SettingsPath = found.value_or(asked);
        std::optional<Text> text = ReadSettings(found);
        SettingsLines = RebuiltSettingsLines(text ? std::string_view(*text) : std::string_view());
        // What could not be read may still be the player's: it is not written over.
        if (!text) break;
        if (BeforeSaving) BeforeSaving();
        const bool unchanged = Unchanged(asked, found, *text);
        text.reset();  // the file's bytes are held only as long as needed
        if (unchanged) {
            Save(SettingsLines);
            break;
        }
        // Another copy saved meanwhile: its values are newer than those
        // read, and are read in turn. A file that keeps changing is left
        // to the copy that writes it.
        if (reading == kReadings) break;
    }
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
    SettingsLines = RebuiltSettingsLines(text ? std::string_view(*text) : std::string_view());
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
    if (!SettingsPath.empty()) {
        // Another copy's start rebuilds the file before this save or after
        // it, never around it: it cannot write its older values over these.
        platform::FolderLock turn(platform::FolderOf(SettingsPath));
        turn.Acquire(kTurnWaitMs);
        if (BeforeSaving) BeforeSaving();
        if (!Save(lines)) return false;
    }  // the turn is let go before the history's line, which takes it itself
    Values = values;
    SettingsLines = std::move(lines);
    history_.Add(history::SettingsLine(Values.SquareCount, Values.MinShowMs, Values.GapMs));
    return true;
}
