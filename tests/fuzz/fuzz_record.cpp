// The history's reader on any bytes: read whole, cut into blocks where the
// input says, and line by line through a model of the breaks, it must give
// the same record; the rows must add up to the totals; the figures must be
// probabilities; and the reports must be written.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "linemodel.h"
#include "record/chance.h"
#include "record/historyrecord.h"
#include "record/report.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Same(const record::Tally& a, const record::Tally& b) {
    return a.games == b.games && a.wins == b.wins && a.chanceSum == b.chanceSum && a.count.low == b.count.low &&
           a.count.high == b.count.high && a.minShowMs.low == b.minShowMs.low && a.gapMs.high == b.gapMs.high &&
           a.margins == b.margins && a.marginSum == b.marginSum && a.marginMax == b.marginMax &&
           a.unreadable == b.unreadable;
}

bool Same(const record::Record& a, const record::Record& b) {
    if (a.players.size() != b.players.size() || a.lines != b.lines || a.unreadable != b.unreadable ||
        a.withoutName != b.withoutName || a.latest != b.latest)
        return false;
    for (std::size_t i = 0; i < a.players.size(); ++i) {
        const record::Player &p = a.players[i], &q = b.players[i];
        if (p.name != q.name || p.runs != q.runs || !Same(p.total, q.total) || p.rows.size() != q.rows.size())
            return false;
        for (std::size_t r = 0; r < p.rows.size(); ++r)
            if (p.rows[r].firstDay != q.rows[r].firstDay || p.rows[r].lastRun != q.rows[r].lastRun ||
                !Same(p.rows[r].tally, q.rows[r].tally))
                return false;
    }
    return true;
}

void CheckFigures(const record::Tally& t) {
    Check(t.wins <= t.games);
    const chance::Figures f = chance::FiguresOf(t.games, t.wins, t.chanceSum);
    for (double p : {f.rate, f.chance, f.pBetter, f.pWorse, f.interval.low, f.interval.high})
        Check(std::isfinite(p) && p >= 0 && p <= 1);
    Check(f.interval.low <= f.interval.high);
    if (t.games > 0) Check(f.pBetter + f.pWorse >= 1 - 1e-9);  // the two tails share the count of wins itself
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the grouping and where the blocks are cut.
    const auto grouping = data[0] & 1 ? record::Grouping::ByRun : record::Grouping::ByDay;
    const std::size_t piece = 1 + data[0] / 2;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    record::Reader whole(grouping);
    whole.Feed(text);
    const record::Record r = whole.Finish();

    record::Reader blocks(grouping);
    for (std::size_t at = 0; at < text.size(); at += piece) blocks.Feed(text.substr(at, piece));
    Check(Same(r, blocks.Finish()));

    record::Reader lines(grouping);
    for (const std::string& line : ModelLines(text, Nul::IsAByte)) lines.Feed(line + "\n");
    Check(Same(r, lines.Finish()));

    Check(r.unreadable <= r.lines);
    for (const record::Player& p : r.players) {
        record::Tally sum;
        std::uint32_t nextRun = 1;
        for (const record::Row& row : p.rows) {
            Check(row.firstRun == nextRun && row.lastRun >= row.firstRun);
            nextRun = row.lastRun + 1;
            sum.Add(row.tally);
            CheckFigures(row.tally);
        }
        Check(nextRun == p.runs + 1);
        Check(sum.games == p.total.games && sum.wins == p.total.wins && sum.margins == p.total.margins &&
              sum.unreadable == p.total.unreadable);
        CheckFigures(p.total);
    }
    Check(!record::PlainReport(r, grouping).empty());
    Check(!record::CsvReport(r, grouping).empty());
    return 0;
}
