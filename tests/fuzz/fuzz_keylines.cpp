// The key-line operations and the tolerant number conversion against plain
// models; the conversion error is the one exception allowed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "settings/keylines.h"
#include "text/errors.h"
#include "text/looseint.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The filter step by step, each step over the whole text, as it reads.
Text ModelKeepOnlyChars(std::string_view text, std::string_view allowed) {
    Text t;
    for (char c : text)
        if (allowed.find(c) != std::string_view::npos) t.push_back(c);
    for (std::size_t i = t.size(); i-- > 1;)
        if (t[i] == '-') t.erase(i, 1);
    if (const std::size_t comma = t.find(','); comma != Text::npos) {
        for (std::size_t i = t.size(); i-- > comma + 1;)
            if (t[i] == ',') t.erase(i, 1);
        if (t.size() >= 2 && t[0] == '-' && t[1] == ',')
            t.erase(1, 1);
        else if (!t.empty() && t[0] == ',')
            t.erase(0, 1);
        if (!t.empty() && t.back() == ',') t.pop_back();
    }
    if (t.empty() || t == "-") return "0";
    return t;
}

// The digits with a leading minus as one number; false when it leaves 64 bits.
bool ModelParse(std::string_view text, std::int64_t& value) {
    const Text t = ModelKeepOnlyChars(text, "0123456789-");
    const bool negative = t[0] == '-';
    unsigned __int128 magnitude = 0;
    for (char c : t.substr(negative ? 1 : 0)) {
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        if (magnitude > (unsigned __int128)std::numeric_limits<std::int64_t>::max() + 1) return false;
    }
    if (!negative && magnitude > (unsigned __int128)std::numeric_limits<std::int64_t>::max()) return false;
    value =
        negative ? static_cast<std::int64_t>(-static_cast<__int128>(magnitude)) : static_cast<std::int64_t>(magnitude);
    return true;
}

long long ModelFind(const LineList& lines, std::string_view key, long long dflt) {
    long long found = dflt;
    if (key.empty()) return dflt;
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t at = 0; at + key.size() <= lines[i].size(); ++at)
            if (lines[i].compare(at, key.size(), key) == 0) {
                found = static_cast<long long>(i);
                break;
            }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string key = in.ConsumeRandomLengthString(16);
    const std::string dflt = in.ConsumeRandomLengthString(8);
    const std::string allowed = in.ConsumeRandomLengthString(12);
    const std::string value = in.ConsumeRandomLengthString(64);
    const std::string rest = in.ConsumeRemainingBytesAsString();

    Check(KeepOnlyChars(rest, allowed) == ModelKeepOnlyChars(rest, allowed));
    Check(KeepOnlyChars(rest, "0123456789-,") == ModelKeepOnlyChars(rest, "0123456789-,"));

    std::int64_t expected = 0;
    const bool fits = ModelParse(rest, expected);
    try {
        const std::int64_t got = ParseIntLoose(rest);
        Check(fits && got == expected);
    } catch (const EConvertError&) {
        Check(!fits);
    }

    LineList lines;
    SetListText(lines, rest);
    const long long found = ModelFind(lines, key, -1);
    Check(FindKeyLine(lines, key, -1) == found);
    Check(FindKeyLine(lines, key, 12345) == (found < 0 ? 12345 : found));
    const Text read = ReadKey(lines, key, dflt);
    if (found < 0) {
        Check(read == dflt);
    } else {
        const Text& line = lines[static_cast<std::size_t>(found)];
        const std::size_t at = line.find(key);
        Check(at != Text::npos && line.substr(at + key.size()) == read);
    }
    Check(KeyLine(lines, key, dflt) == key + read);

    LineList written = lines;
    WriteKey(written, key, value);
    if (found < 0) {
        Check(written.size() == lines.size() + 1 && written.back() == key + value);
        written.pop_back();
        Check(written == lines);
    } else {
        Check(written.size() == lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            Check(written[i] == (static_cast<long long>(i) == found ? key + value : lines[i]));
    }
    return 0;
}
