#include "history/lines.h"

#include <cstdio>
#include <string>
#include <variant>

#include "text/format.h"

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

namespace {
bool Digits(std::string_view s, std::size_t at, std::size_t n, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}
}  // namespace

std::optional<LocalDateTime> ReadStamp(std::string_view s) {
    if (s.size() != 19 || s[2] != '.' || s[5] != '.' || s[10] != ' ' || s[13] != s[16]) return std::nullopt;
    LocalDateTime t;
    if (!Digits(s, 0, 2, t.day) || !Digits(s, 3, 2, t.month) || !Digits(s, 6, 4, t.year) || !Digits(s, 11, 2, t.hour) ||
        !Digits(s, 14, 2, t.minute) || !Digits(s, 17, 2, t.second))
        return std::nullopt;
    if (t.month < 1 || t.month > 12 || t.year < 1 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

int DaysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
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
