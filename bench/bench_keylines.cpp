// The settings values on their worst day: a hand-edited settings file whose
// value is megabytes of "1-1-1-…" or of minus signs, read the way the game
// window reads it at start.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "settings/keylines.h"
#include "settings/settings.h"
#include "settings/settingsfile.h"
#include "text/errors.h"
#include "text/looseint.h"

namespace {

using Steady = std::chrono::steady_clock;

double MedianMs(int runs, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = Steady::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

Text OneMinusOne(std::size_t bytes) {
    Text t;
    t.reserve(bytes);
    while (t.size() < bytes) t += "1-";
    return t;
}

// Millions of digits do not fit in 64 bits: the conversion error is the
// expected end, and it is part of what is timed.
void Parse(std::string_view value) {
    try {
        volatile std::int64_t n = ParseIntLoose(value);
        (void)n;
    } catch (const EConvertError&) {}
}

}  // namespace

int main() {
    std::printf(
        "| value | size | ParseIntLoose ms | file text -> ReadKey -> ParseIntLoose ms | RebuiltSettingsLines ms |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const std::size_t mb : {1u, 10u}) {
        const std::size_t bytes = mb << 20;
        const struct {
            const char* name;
            Text value;
        } values[] = {{"1-1-1-...", OneMinusOne(bytes)}, {"------...7", Text(bytes - 1, '-') + "7"}};
        for (const auto& v : values) {
            const double parse = MedianMs(5, [&] { Parse(v.value); });
            const Text file = Text(kSettingsHeading) + "\r\nCount=" + v.value + "\r\nminSek=300\r\ninterv=300\r\n";
            const double read = MedianMs(5, [&] {
                LineList lines;
                SetListText(lines, file);
                Parse(ReadKey(lines, kCountSetting.key, DefaultText(kCountSetting)));
            });
            const double rebuild = MedianMs(5, [&] {
                const LineList rebuilt = RebuiltSettingsLines(file);
                (void)rebuilt;
            });
            std::printf("| %s | %zu MB | %.1f | %.1f | %.1f |\n", v.name, mb, parse, read, rebuild);
        }
    }
}
