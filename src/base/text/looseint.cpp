#include "text/looseint.h"

#include <charconv>

#include "text/errors.h"
#include "text/format.h"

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
