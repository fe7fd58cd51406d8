// The history's reader on any bytes: read whole, cut into blocks where the
// input says, and line by line through a model of the breaks, it must give
// the same record; told one player, it must keep that player's record
// alone; the rows must add up to the totals; the figures must be
// probabilities; and the reports must be written, the text with no control
// for a terminal and the CSV with no name a spreadsheet would compute.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "linemodel.h"
#include "record/chance.h"
#include "record/figures.h"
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

bool Same(const record::Form& a, const record::Form& b) { return a.recent == b.recent && a.games == b.games; }

bool Same(const record::Player& p, const record::Player& q) {
    if (p.name != q.name || p.runs != q.runs || !Same(p.total, q.total) || p.rows.size() != q.rows.size() ||
        p.counts.size() != q.counts.size() || !Same(p.form, q.form) || p.longestStreak != q.longestStreak ||
        p.longestStreakDay != q.longestStreakDay || p.gamesAtCountsNotKept != q.gamesAtCountsNotKept)
        return false;
    for (std::size_t r = 0; r < p.rows.size(); ++r)
        if (p.rows[r].firstDay != q.rows[r].firstDay || p.rows[r].lastRun != q.rows[r].lastRun ||
            !Same(p.rows[r].tally, q.rows[r].tally) || !Same(p.rows[r].form, q.rows[r].form))
            return false;
    for (std::size_t c = 0; c < p.counts.size(); ++c)
        if (p.counts[c].count != q.counts[c].count || p.counts[c].best20 != q.counts[c].best20 ||
            p.counts[c].firstDay != q.counts[c].firstDay || !Same(p.counts[c].tally, q.counts[c].tally))
            return false;
    return true;
}

bool Same(const record::Record& a, const record::Record& b) {
    if (a.players.size() != b.players.size() || a.lines != b.lines || a.unreadable != b.unreadable ||
        a.withoutName != b.withoutName || a.afterOverlong != b.afterOverlong ||
        a.runsBeyondLimit != b.runsBeyondLimit || a.gamesBeyondLimit != b.gamesBeyondLimit || a.latest != b.latest)
        return false;
    for (std::size_t i = 0; i < a.players.size(); ++i)
        if (!Same(a.players[i], b.players[i])) return false;
    return true;
}

// The player alone, read by a reader told the name, as in the whole record.
void CheckOne(std::string_view text, record::Grouping grouping, const record::Record& all, std::size_t index) {
    const record::Player& p = all.players[index];
    record::Reader reader(grouping, p.name);
    reader.Feed(text);
    const record::Record one = reader.Finish();
    Check(one.players.size() == 1 && Same(one.players[0], p));
    Check(one.lines == all.lines && one.unreadable == all.unreadable && one.withoutName == all.withoutName &&
          one.afterOverlong == all.afterOverlong);
    Check(one.latest.has_value() == (all.latest == index));
}

bool Control(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F || b == 0x98;
}

void CheckFigures(const record::Tally& t) {
    Check(t.wins <= t.games);
    const chance::Figures f = record::FiguresOf(t);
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
    // The inputs are shorter than the longest line the reader keeps: a byte
    // 0x01 stands for half of that (itself, then 'x's), the first 64 of them,
    // so that lines reach past it, and whole, in blocks and by lines alike.
    std::string stretched;
    std::size_t stretches = 0;
    for (std::size_t i = 1; i < size; ++i) {
        stretched += static_cast<char>(data[i]);
        if (data[i] == 0x01 && stretches++ < 64) stretched.append(record::kMaxLine / 2 - 1, 'x');
    }
    const std::string_view text(stretched);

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
        // The form after each row grows with the games, up to the player's.
        std::uint64_t played = 0;
        for (const record::Row& row : p.rows) {
            played += row.tally.games;
            Check(row.form.games == played);
        }
        Check(p.form.games == p.total.games && p.longestStreak <= p.total.games);
        // Every game at some Count, or counted past the bound.
        std::uint64_t atCounts = p.gamesAtCountsNotKept;
        for (const record::CountRow& c : p.counts) {
            atCounts += c.tally.games;
            Check(c.best20 <= 20 && c.best20 <= c.tally.wins && (c.tally.games >= 20 || c.best20 == 0));
            CheckFigures(c.tally);
        }
        Check(atCounts == p.total.games);
        Check(sum.games == p.total.games && sum.wins == p.total.wins && sum.margins == p.total.margins &&
              sum.unreadable == p.total.unreadable);
        CheckFigures(p.total);
    }
    if (!r.players.empty()) {
        CheckOne(text, grouping, r, 0);
        CheckOne(text, grouping, r, r.players.size() - 1);
    }

    const Text plain = record::PlainReport(r, grouping, nullptr, 20240312);
    Check(!plain.empty());
    for (char c : plain) Check(c == '\n' || !Control(c));
    Check(!record::CsvReport(r, grouping).empty());
    for (char c : record::PlainReport(r, record::Grouping::ByCount)) Check(c == '\n' || !Control(c));
    Check(!record::CsvReport(r, record::Grouping::ByCount, nullptr, record::kExcelCsv).empty());
    for (const record::Player& p : r.players) {
        const Text csv = record::CsvReport(r, grouping, &p.name);
        // The header holds no quote, so the total's row starts after its break.
        std::size_t at = csv.find('\n') + 1;
        if (csv[at] == '"') ++at;
        Check(std::string_view("=+-@\t\r").find(csv[at]) == std::string_view::npos);
    }
    return 0;
}
