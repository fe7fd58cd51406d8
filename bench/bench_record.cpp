// The player's record of a 64 MiB history (about 1.6 million games) against
// a plain read of the same file in the same blocks: the reader's own cost is
// the difference. The peak memory of the whole process is reported beside.
// Usage: bench_record [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QTemporaryDir>
#include <cstdio>
#include <fstream>

#include "files/osfiles.h"
#include "history/lines.h"
#include "record/historyrecord.h"
#include "system/random.h"

namespace {

// A history as years of play make it: a run a day of about forty games,
// one in five won, the settings changed now and then; written a run at a
// time, never held whole.
void MakeHistory(const platform::FilePath& path, std::uint64_t bytes) {
    std::ofstream out(path, std::ios::binary);
    SystemRandom random;
    std::uint64_t written = 0;
    for (int day = 0; written < bytes; ++day) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d 19:30:00", day % 28 + 1, day / 28 % 12 + 1,
                      2000 + day / 336);
        Text run = history::NameLine(day % 7 == 0 ? "Гость"_w : "Тестер"_w, stamp) + "\r\n";
        if (day % 30 == 0) run += history::SettingsLine(5 + random.Below(20), 300, 300) + "\r\n";
        for (int game = 0; game < 40; ++game) {
            if (random.Below(5) == 0)
                run += history::VictoryLine() + "\r\n";
            else
                run += history::DefeatLine(2, 330 + random.Below(40), random.Below(10) == 0 ? -1 : 4, 320) + "\r\n";
        }
        out << run;
        written += run.size();
    }
}

struct HistoryFile {
    QTemporaryDir dir;
    platform::FilePath path;
    HistoryFile() : path(dir.path().toStdString() + "/history.txt") { MakeHistory(path, 64ull << 20); }
};

const HistoryFile& History() {
    static const HistoryFile file;
    return file;
}

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

void PlainRead(benchmark::State& state) {
    const platform::FilePath& path = History().path;
    for (auto _ : state) {
        std::uint64_t bytes = 0;
        platform::StreamFileBlocks(path, [&](std::string_view block) { bytes += block.size(); });
        benchmark::DoNotOptimize(bytes);
        state.SetBytesProcessed(state.bytes_processed() + static_cast<std::int64_t>(bytes));
    }
    state.counters["peak_rss_MB"] = PeakRssMb();
}

void Record(benchmark::State& state) {
    const platform::FilePath& path = History().path;
    const auto grouping = state.range(0) ? record::Grouping::ByRun : record::Grouping::ByDay;
    std::uint64_t games = 0;
    for (auto _ : state) {
        const std::optional<record::Record> r = record::ReadRecord(path, grouping);
        games = 0;
        for (const record::Player& p : r->players) games += p.total.games;
        benchmark::DoNotOptimize(games);
        state.SetBytesProcessed(state.bytes_processed() +
                                static_cast<std::int64_t>(platform::FileSize(path).value_or(0)));
    }
    state.counters["games"] = static_cast<double>(games);
    state.counters["peak_rss_MB"] = PeakRssMb();
}

}  // namespace

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Record)->ArgName("by_run")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_MAIN();
