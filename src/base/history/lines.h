// The history file's lines. Each form is spelled once, in the table below:
// the game writes its lines from it and the record reads them back by it, so
// that a form is changed in one place and the writer and the reader can never
// disagree about a byte. The reading is written out for the compiler (every
// text's length is known when compiling), because the result lines make
// nearly all of a history and are read where they stand in a block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "system/clock.h"
#include "text/cp1251.h"

namespace history {

// A line's form: the texts that stand in it as they are written, and between
// each two of them a field, filled in order.
template <std::size_t N>
struct Form {
    std::array<std::string_view, N> texts;
    static constexpr std::size_t kFields = N - 1;
};

// The table. A name line starts a run: the name as typed, then the stamp
// (NowStamp). A defeat names the right square and its time, then the chosen
// one and its time (-1 and 0 for a press between the squares). A settings line
// gives what the following games are played with: Count, the shortest show
// and the gap, in milliseconds. Every number is decimal, "-" before a negative.
inline constexpr Form<3> kNameForm{{"", " :> ", ""}};
inline constexpr Form<1> kVictoryForm{{"   Победа!"_w}};
inline constexpr Form<5> kDefeatForm{{"   Поражение! Правильный ответ "_w, " (", " мс), а не "_w, " (", " мс)!"_w}};
inline constexpr Form<4> kSettingsForm{{"   Параметры: Count = "_w, "; minSek = ", "; interv = ", ""}};

// The game's lines, from the table.

// "dd.mm.yyyy hh:nn:ss" of the local time, with the regional time separator.
Text NowStamp(const Clock& clock);
// The same form read back: any one character between the time's fields, as
// the regional settings had it; nothing when it is no such stamp or no day
// of the calendar (31.02).
std::optional<LocalDateTime> ReadStamp(std::string_view stamp);
// Days in the month of the proleptic Gregorian calendar.
int DaysInMonth(int year, int month);

Text NameLine(std::string_view playerName, std::string_view stamp);
Text VictoryLine();
Text DefeatLine(int rightIndex, int rightMs, int pressedIndex, int pressedMs);
Text SettingsLine(std::int64_t count, std::int64_t minShowMs, std::int64_t gapMs);

// The record's reading, by the same table. A line is read from p up to
// `end` (the end of the line, or of the block it stands in); each answers
// where the line's text ends, or nullptr when no such line starts at p.
// Numbers are read within 32 bits: a longer one is no line the game writes.

struct Defeat {
    std::int32_t right = 0, rightMs = 0, chosen = 0, chosenMs = 0;
};
struct Settings {
    std::int32_t count = 0, minShowMs = 0, gapMs = 0;
};

inline const char* VictoryAt(const char* p, const char* end);
inline const char* DefeatAt(const char* p, const char* end, Defeat& defeat);
inline const char* SettingsAt(const char* p, const char* end, Settings& settings);

// Whether a line starts as the form's lines do: one that does and does not
// read to its end was the game's and has been damaged, so it is no other kind.
template <std::size_t N>
constexpr bool StartsAs(const Form<N>& form, std::string_view line) {
    return line.starts_with(form.texts.front());
}

// The two texts of a name line. A name may hold " :> " itself and a stamp
// never does, so the last one ends the name. False when there is none.
inline bool ReadNameLine(std::string_view line, std::string_view& name, std::string_view& stamp);

namespace detail {

inline std::uint64_t Word(const char* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The form's text i at q: a few word compares in place of a call.
template <const auto& form, std::size_t i, std::size_t... word, std::size_t... byte>
inline bool Same(const char* q, std::index_sequence<word...>, std::index_sequence<byte...>) {
    constexpr std::string_view text = form.texts[i];
    constexpr std::size_t tail = text.size() / 8 * 8;
    return ((Word(q + 8 * word) == Word(text.data() + 8 * word)) && ...) &&
           ((q[tail + byte] == text[tail + byte]) && ...);
}

template <const auto& form, std::size_t i>
inline bool Expect(const char*& q, const char* end) {
    constexpr std::size_t n = form.texts[i].size();
    if (static_cast<std::size_t>(end - q) < n ||
        !Same<form, i>(q, std::make_index_sequence<n / 8>(), std::make_index_sequence<n % 8>()))
        return false;
    q += n;
    return true;
}

// A decimal integer as the game writes it, within 32 bits.
inline bool Int(const char*& q, const char* end, std::int32_t& value) {
    const char* r = q;
    const bool minus = r < end && *r == '-';
    if (minus) ++r;
    const char* const digits = r;
    // Eleven digits at most are read: enough to know the number is too big.
    std::uint64_t v = 0;
    for (; r < end && r - digits < 11; ++r) {
        const unsigned d = static_cast<unsigned char>(*r) - unsigned{'0'};
        if (d > 9) break;
        v = v * 10 + d;
    }
    if (r == digits || v > (minus ? 2147483648u : 2147483647u)) return false;
    value = static_cast<std::int32_t>(minus ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
    q = r;
    return true;
}

// The form's texts in turn, each field read as a number between them.
template <const auto& form, std::size_t... field>
inline const char* Read(const char* q, const char* end, std::array<std::int32_t, sizeof...(field)>& values,
                        std::index_sequence<field...>) {
    if (Expect<form, 0>(q, end) && ((Int(q, end, values[field]) && Expect<form, field + 1>(q, end)) && ...)) return q;
    return nullptr;
}

template <const auto& form>
inline const char* Read(const char* p, const char* end,
                        std::array<std::int32_t, std::remove_cvref_t<decltype(form)>::kFields>& values) {
    return Read<form>(p, end, values, std::make_index_sequence<std::remove_cvref_t<decltype(form)>::kFields>());
}

}  // namespace detail

inline const char* VictoryAt(const char* p, const char* end) {
    std::array<std::int32_t, 0> none;
    return detail::Read<kVictoryForm>(p, end, none);
}

inline const char* DefeatAt(const char* p, const char* end, Defeat& defeat) {
    std::array<std::int32_t, 4> v;
    const char* const after = detail::Read<kDefeatForm>(p, end, v);
    if (after) defeat = {v[0], v[1], v[2], v[3]};
    return after;
}

inline const char* SettingsAt(const char* p, const char* end, Settings& settings) {
    std::array<std::int32_t, 3> v;
    const char* const after = detail::Read<kSettingsForm>(p, end, v);
    if (after) settings = {v[0], v[1], v[2]};
    return after;
}

inline bool ReadNameLine(std::string_view line, std::string_view& name, std::string_view& stamp) {
    static_assert(kNameForm.texts[0].empty() && kNameForm.texts[2].empty(), "a name line is its name, a mark, a stamp");
    constexpr std::string_view mark = kNameForm.texts[1];
    const std::size_t at = line.rfind(mark);
    if (at == std::string_view::npos) return false;
    name = line.substr(0, at);
    stamp = line.substr(at + mark.size());
    return true;
}

}  // namespace history
