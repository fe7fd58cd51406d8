#include "toolbox/history.h"

#include <cstdio>

#include "platform/format.h"

Text NowStamp(const Clock& clock) {
    const LocalDateTime t = clock.LocalNow();
    const char sep = TimeSeparator();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d%c%02d%c%02d", t.day, t.month, t.year, t.hour, sep,
                  t.minute, sep, t.second);
    return buffer;
}

Text NameLine(std::string_view playerName, std::string_view stamp) {
    return Format("%s :> %s", {Arg(playerName), Arg(stamp)});
}

Text VictoryLine() { return Text("   Победа!"_w); }

Text DefeatLine(int rightIndex, int rightMs, int pressedIndex, int pressedMs) {
    return Format("   Поражение! Правильный ответ %d (%d мс), а не %d (%d мс)!"_w,
                  {Arg(rightIndex), Arg(rightMs), Arg(pressedIndex), Arg(pressedMs)});
}

Text SettingsLine(std::int64_t count, std::int64_t minShowMs, std::int64_t gapMs) {
    return Format("   Параметры: Count = %d; minSek = %d; interv = %d"_w, {Arg(count), Arg(minShowMs), Arg(gapMs)});
}
