// The three settings: their keys in the settings file, their defaults, what
// the settings dialog allows and what the game can play. Written here once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct SettingRange {
    std::int64_t low, high;
};

struct SettingSpec {
    std::string_view key;    // in the settings file: "Count=12"
    std::int32_t byDefault;  // where the file has no value the game can play
    SettingRange dialog;     // what the settings dialog keeps a typed value in
    // What the game can play, whatever the dialog allows: a square at least
    // a pixel wide on the 450-pixel field, and times that keep the timer
    // and the pause's random walk far inside 32 bits (about eleven days).
    SettingRange playable;
};

inline constexpr SettingSpec kCountSetting{"Count=", 6, {5, 100}, {1, 450 * 450}};
inline constexpr SettingSpec kMinShowSetting{"minSek=", 300, {50, 1000}, {1, 1'000'000'000}};
inline constexpr SettingSpec kGapSetting{"interv=", 300, {50, 1000}, {1, 1'000'000'000}};

// The default as the settings file spells it.
inline std::string DefaultText(const SettingSpec& setting) { return std::to_string(setting.byDefault); }

struct Settings {
    std::int32_t SquareCount = kCountSetting.byDefault;
    std::int32_t MinShowMs = kMinShowSetting.byDefault;
    std::int32_t GapMs = kGapSetting.byDefault;
};
