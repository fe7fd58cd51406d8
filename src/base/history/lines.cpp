#include "history/lines.h"

#include <cstdio>
#include <string>
#include <variant>

#include "platform/format.h"

namespace history {

namespace {

// The form's texts with the fields between them: a text as it is, a number
// in decimal.
template <std::size_t N>
Text Spell(const Form<N>& form, const std::array<FormatArg, Form<N>::kFields>& fields) {
    Text line(form.texts[0]);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (const auto* text = std::get_if<std::string_view>(&fields[i]))
            line += *text;
        else
            line += std::to_string(std::get<std::int64_t>(fields[i]));
        line += form.texts[i + 1];
    }
    return line;
}

}  // namespace

Text NowStamp(const Clock& clock) {
    const LocalDateTime t = clock.LocalNow();
    const char sep = TimeSeparator();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d%c%02d%c%02d", t.day, t.month, t.year, t.hour, sep,
                  t.minute, sep, t.second);
    return buffer;
}

Text NameLine(std::string_view playerName, std::string_view stamp) {
    return Spell(kNameForm, {Arg(playerName), Arg(stamp)});
}

Text VictoryLine() { return Spell(kVictoryForm, {}); }

Text DefeatLine(int rightIndex, int rightMs, int pressedIndex, int pressedMs) {
    return Spell(kDefeatForm, {Arg(rightIndex), Arg(rightMs), Arg(pressedIndex), Arg(pressedMs)});
}

Text SettingsLine(std::int64_t count, std::int64_t minShowMs, std::int64_t gapMs) {
    return Spell(kSettingsForm, {Arg(count), Arg(minShowMs), Arg(gapMs)});
}

}  // namespace history
