#include "toolbox/keylines.h"

#include <array>
#include <charconv>
#include <optional>

#include "platform/errors.h"
#include "platform/format.h"

long long FindKeyLine(const LineList& lines, std::string_view key, long long defaultIndex) {
    if (key.empty()) return defaultIndex;
    long long found = defaultIndex;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(key) != Text::npos) found = static_cast<long long>(i);
    return found;
}

Text ReadKey(const LineList& lines, std::string_view key, std::string_view defaultText) {
    const long long i = FindKeyLine(lines, key, -1);
    if (i < 0) return Text(defaultText);
    const Text& line = lines[static_cast<std::size_t>(i)];
    return line.substr(line.find(key) + key.size());
}

Text KeyLine(const LineList& lines, std::string_view key, std::string_view defaultText) {
    return Text(key) + ReadKey(lines, key, defaultText);
}

void WriteKey(LineList& lines, std::string_view key, std::string_view value) {
    const auto count = static_cast<long long>(lines.size());
    const long long i = FindKeyLine(lines, key, count);
    const Text line = Text(key) + Text(value);
    if (i == count)
        lines.push_back(line);
    else
        lines[static_cast<std::size_t>(i)] = line;
}

Text KeepOnlyChars(std::string_view text, std::string_view allowed) {
    bool keep[256] = {};
    for (char c : allowed) keep[static_cast<unsigned char>(c)] = true;
    // One pass: a minus stays only in front, a comma only the first time.
    // Settings values come from a file anyone can edit, so no step may cost
    // more than the length of the text.
    Text t;
    t.reserve(text.size());
    bool comma = false;
    for (char c : text) {
        if (!keep[static_cast<unsigned char>(c)]) continue;
        if (c == '-' && !t.empty()) continue;
        if (c == ',') {
            if (comma) continue;
            comma = true;
        }
        t.push_back(c);
    }
    if (comma) {
        if (t.size() >= 2 && t[0] == '-' && t[1] == ',')
            t.erase(1, 1);
        else if (t[0] == ',')
            t.erase(0, 1);
        if (!t.empty() && t.back() == ',') t.pop_back();
    }
    if (t.empty() || t == "-") return "0";
    return t;
}

std::int64_t ParseIntLoose(std::string_view text) {
    const Text t = KeepOnlyChars(text, "0123456789-");
    std::int64_t value = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) throw EConvertError(Format("'%s' is not a valid integer value", {Arg(t)}));
    return value;
}

LineList RebuiltSettingsLines(std::string_view fileText) {
    // Only where each key last stands is kept, as a view into the text: the
    // file's lines are never held, however many it has.
    const std::array<const SettingSpec*, 3> settings = {&kCountSetting, &kMinShowSetting, &kGapSetting};
    std::array<std::optional<std::string_view>, 3> last;
    ForEachLine(fileText, [&](std::string_view line) {
        for (std::size_t i = 0; i < settings.size(); ++i)
            if (line.find(settings[i]->key) != std::string_view::npos) last[i] = line;
    });
    LineList rebuilt = {Text(kSettingsHeading)};
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const std::string_view key = settings[i]->key;
        Text line(key);
        if (last[i])
            line += last[i]->substr(last[i]->find(key) + key.size());
        else
            line += DefaultText(*settings[i]);
        rebuilt.push_back(std::move(line));
    }
    // No line of the text holds a break or a NUL, and neither does the
    // heading or a default: these four are already what the file will read as.
    return rebuilt;
}
