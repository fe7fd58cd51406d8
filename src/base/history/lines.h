// The history file's time stamp and the forms of its lines.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/cp1251.h"

// "dd.mm.yyyy hh:nn:ss" of the local time, with the regional time separator.
Text NowStamp(const Clock& clock);

Text NameLine(std::string_view playerName, std::string_view stamp);
Text VictoryLine();
Text DefeatLine(int rightIndex, int rightMs, int pressedIndex, int pressedMs);
Text SettingsLine(std::int64_t count, std::int64_t minShowMs, std::int64_t gapMs);
