#include "record/report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "system/clock.h"
#include "text/shown.h"

namespace record {

namespace {

constexpr std::string_view kDash = "—"_w;
constexpr std::string_view kRange = "–"_w;
constexpr std::string_view kUnknownDay = "?";

template <typename... Args>
Text Printed(const char* format, Args... args) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return Text(buffer, static_cast<std::size_t>(std::max(0, std::min(n, static_cast<int>(sizeof buffer) - 1))));
}

Text Comma(Text number) {
    for (char& c : number)
        if (c == '.') c = ',';
    return number;
}

Text OneDecimal(double percent) { return Comma(Printed("%.1f", percent)); }

Text Padded(std::string_view text, std::size_t width, bool right) {
    if (text.size() >= width) return Text(text);
    const Text fill(width - text.size(), ' ');
    return right ? fill + Text(text) : Text(text) + fill;
}

Text IsoDay(Day day) {
    if (day == 0) return {};
    return Printed("%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
}

// A CSV line cell by cell in the dialect asked for: a field is quoted when
// it holds the separator, a quote or a line break.
class CsvCells {
public:
    explicit CsvCells(const CsvDialect& dialect) : dialect_(dialect) {}
    CsvCells& Field(std::string_view s) {
        if (!first_) line_ += dialect_.separator;
        first_ = false;
        const char special[] = {dialect_.separator, '"', '\r', '\n', '\0'};
        if (s.find_first_of(special) == std::string_view::npos) {
            line_ += s;
            return *this;
        }
        line_ += '"';
        for (char c : s) {
            if (c == '"') line_ += '"';
            line_ += c;
        }
        line_ += '"';
        return *this;
    }
    // A text cell. One that begins as a formula does (=, +, -, @, a tab or a
    // CR) gets a ' in front, which a spreadsheet takes as "this is text".
    CsvCells& Words(std::string_view s) {
        constexpr std::string_view kFormulaLeads = "=+-@\t\r";
        if (!s.empty() && kFormulaLeads.find(s.front()) != std::string_view::npos) return Field("'" + Text(s));
        return Field(s);
    }
    CsvCells& Number(double v) {
        Text n = Printed("%.6g", v);
        for (char& c : n)
            if (c == '.') c = dialect_.decimal;
        return Field(n);
    }
    template <typename Int>
    CsvCells& Whole(Int v) {
        return Field(std::to_string(v));
    }
    CsvCells& Empty(int n = 1) {
        for (int i = 0; i < n; ++i) Field({});
        return *this;
    }
    Text Line() const { return line_ + Text(dialect_.lineEnd); }

private:
    const CsvDialect& dialect_;
    Text line_;
    bool first_ = true;
};

std::vector<const Player*> Chosen(const Record& record, const Text* player) {
    std::vector<const Player*> players;
    for (const Player& p : record.players)
        if (!player || p.name == *player) players.push_back(&p);
    return players;
}

// A row of the CSV; a Count's row has no runs, and its best 20 in a row in
// place of a form.
Text CsvLine(const CsvDialect& dialect, std::string_view name, std::string_view kind, const Row& row,
             const chance::Figures& f, const CountRow* count = nullptr) {
    const Tally& t = row.tally;
    CsvCells cells(dialect);
    cells.Words(ShownName(name)).Field(kind).Field(IsoDay(row.firstDay)).Field(IsoDay(row.lastDay));
    if (count)
        cells.Empty(2);
    else
        cells.Whole(row.firstRun).Whole(row.lastRun);
    cells.Whole(t.games).Whole(t.wins);
    if (t.games > 0)
        cells.Number(f.rate)
            .Number(f.chance)
            .Number(f.interval.low)
            .Number(f.interval.high)
            .Number(f.pBetter)
            .Number(f.pWorse);
    else
        cells.Empty(6);
    cells.Words(VerdictText(f.verdict));
    for (const Span* s : {&t.count, &t.minShowMs, &t.gapMs}) {
        if (s->Empty())
            cells.Empty(2);
        else
            cells.Whole(s->low).Whole(s->high);
    }
    cells.Whole(t.margins);
    if (t.margins > 0)
        cells.Number(t.MarginMean()).Whole(t.marginMax);
    else
        cells.Empty(2);
    cells.Whole(t.unreadable);
    if (f.decidable)
        cells.Number(f.pAdjusted);
    else
        cells.Empty();
    // The player's form after the row: the share of wins in the last 20 and
    // 50 games, once so many were played.
    for (std::uint32_t n : {20u, 50u}) {
        if (!count && row.form.games >= n)
            cells.Number(row.form.WinsOfLast(n) / static_cast<double>(n));
        else
            cells.Empty();
    }
    if (count && count->tally.games >= 20)
        cells.Whole(count->best20);
    else
        cells.Empty();
    return cells.Line();
}

// "12 из 20": the most wins in 20 games in a row at the Count.
Text Best20Text(const CountRow& c) {
    if (c.tally.games < 20) return Text(kDash);
    constexpr std::string_view kOf20 = " из 20"_w;
    return std::to_string(c.best20) + Text(kOf20);
}

}  // namespace

Text BeyondLimitText(const Record& record) {
    constexpr std::string_view kLead = "Игроки сверх первых "_w, kLeftOut = " не учтены: их запусков "_w,
                               kGames = ", игр "_w;
    return Text(kLead) + std::to_string(kMaxPlayers) + Text(kLeftOut) + std::to_string(record.runsBeyondLimit) +
           Text(kGames) + std::to_string(record.gamesBeyondLimit);
}

Text VerdictText(chance::Verdict verdict) {
    switch (verdict) {
        case chance::Verdict::Better: return Text("лучше случая"_w);
        case chance::Verdict::TooFew: return Text("мало игр"_w);
        case chance::Verdict::Undecided: return Text("пока не отличить от случая"_w);
        case chance::Verdict::Worse: return Text("хуже случая"_w);
        case chance::Verdict::NoGames: break;
    }
    return Text("нет игр"_w);
}

Text DayText(Day day) {
    if (day == 0) return Text(kUnknownDay);
    return Printed("%02d.%02d.%04d", day % 100, day / 100 % 100, day / 10000);
}

Text RowLabel(const Row& row, Grouping grouping) {
    Text days = DayText(row.firstDay);
    if (row.lastDay != row.firstDay) days += Text(kRange) + DayText(row.lastDay);
    if (grouping == Grouping::ByDay) return days;
    Text runs = std::to_string(row.firstRun);
    if (row.lastRun != row.firstRun) runs += Text(kRange) + std::to_string(row.lastRun);
    return runs + " (" + days + ")";
}

Text PercentText(double share) { return OneDecimal(share * 100) + " %"; }

Text DecimalText(double v) { return Comma(Printed("%.4g", v)); }

Text PValueText(double p) {
    if (p < 0.0001) return Comma("< 0.0001");
    if (p >= 0.9995) return "1";
    return Comma(Printed(p < 0.01 ? "%.4f" : "%.3f", p));
}

Text PText(double p) {
    const Text value = PValueText(p);
    return value.starts_with('<') ? "p " + value : "p = " + value;
}

Text IntervalText(const chance::Interval& i) { return OneDecimal(i.low * 100) + Text(kRange) + PercentText(i.high); }

Text SpanText(const Span& span) {
    if (span.Empty()) return Text(kDash);
    if (span.low == span.high) return std::to_string(span.low);
    return std::to_string(span.low) + Text(kRange) + std::to_string(span.high);
}

Text MarginText(const Tally& tally) {
    if (tally.margins == 0) return Text(kDash);
    return Printed("%.0f", tally.MarginMean());
}

chance::Figures FiguresOf(const Tally& t) {
    std::vector<chance::Part> parts;
    if (!t.count.Empty() && t.count.low == t.count.high)
        parts.push_back({1.0 / t.count.low, t.games});
    else if (!t.mix.lost)
        for (std::size_t i = 0; i < t.mix.size; ++i) parts.push_back({1.0 / t.mix.count[i], t.mix.games[i]});
    return chance::FiguresOf(t.games, t.wins, t.chanceSum, parts);
}

std::vector<chance::Figures> RowFigures(const std::vector<Row>& rows) {
    std::vector<chance::Figures> figures;
    figures.reserve(rows.size());
    for (const Row& row : rows) figures.push_back(FiguresOf(row.tally));
    chance::JudgeTogether(figures);
    return figures;
}

Text TotalsText(const Tally& t) {
    const chance::Figures f = FiguresOf(t);
    if (t.games == 0) return Text("игр нет"_w);
    constexpr std::string_view kGames = "игр "_w, kWins = ", побед "_w, kRate = ", доля побед "_w,
                               kChance = ", случай "_w;
    const Text told = Text(kGames) + std::to_string(t.games) + Text(kWins) + std::to_string(t.wins) + Text(kRate) +
                      PercentText(f.rate) + Text(kChance) + PercentText(f.chance) + ": " + VerdictText(f.verdict);
    return f.decidable ? told + " (" + PText(f.pAdjusted) + ")" : told;
}

std::vector<const CountRow*> CountsInOrder(const Player& player) {
    std::vector<const CountRow*> counts;
    for (const CountRow& c : player.counts) counts.push_back(&c);
    std::sort(counts.begin(), counts.end(), [](const CountRow* a, const CountRow* b) { return a->count < b->count; });
    return counts;
}

Table PlayerTable(const Player& player, Grouping grouping) {
    Table table;
    const Text dash(kDash);
    const auto cells = [&](Text label, const Tally& t, const chance::Figures& f, Text seventh) {
        table.tallies.push_back(&t);
        const bool any = t.games > 0;
        table.rows.push_back({std::move(label), std::to_string(t.games), std::to_string(t.wins),
                              any ? PercentText(f.rate) : dash, any ? PercentText(f.chance) : dash,
                              any ? IntervalText(f.interval) : dash, f.decidable ? PValueText(f.pAdjusted) : dash,
                              std::move(seventh), MarginText(t), VerdictText(f.verdict)});
    };
    if (grouping == Grouping::ByCount) {
        const std::vector<const CountRow*> counts = CountsInOrder(player);
        for (const CountRow* c : counts) table.figures.push_back(FiguresOf(c->tally));
        chance::JudgeTogether(table.figures);
        for (std::size_t r = 0; r < counts.size(); ++r)
            cells(std::to_string(counts[r]->count), counts[r]->tally, table.figures[r], Best20Text(*counts[r]));
        return table;
    }
    table.figures = RowFigures(player.rows);
    table.rows.reserve(player.rows.size());
    for (std::size_t r = 0; r < player.rows.size(); ++r) {
        const Row& row = player.rows[r];
        cells(RowLabel(row, grouping), row.tally, table.figures[r], SpanText(row.tally.count));
    }
    return table;
}

std::vector<ProgressPoint> Progress(const Player& player) {
    // The rows of known days, by day; of one day's rows the last read is
    // the day's form, and their games make its chance.
    std::vector<const Row*> rows;
    for (const Row& row : player.rows)
        if (row.lastDay != 0) rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) { return a->lastDay < b->lastDay; });
    std::vector<ProgressPoint> points;
    double chanceSum = 0;
    std::uint64_t games = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        chanceSum += rows[i]->tally.chanceSum;
        games += rows[i]->tally.games;
        if (i + 1 < rows.size() && rows[i + 1]->lastDay == rows[i]->lastDay) continue;
        const Form& form = rows[i]->form;
        if (games > 0) {
            ProgressPoint point;
            point.dayNumber = DayNumber(rows[i]->lastDay);
            if (form.games >= 20) point.last20 = form.WinsOfLast(20) / 20.0;
            if (form.games >= 50) point.last50 = form.WinsOfLast(50) / 50.0;
            point.chance = chanceSum / static_cast<double>(games);
            points.push_back(point);
        }
        chanceSum = 0;
        games = 0;
    }
    return points;
}

Day Today() {
    const LocalDateTime now = ProgramClock().LocalNow();
    return now.year * 10000 + now.month * 100 + now.day;
}

std::vector<Text> FormLines(const Player& player, Day today) {
    // Named first: a local made straight from such a literal crashes clang 14.
    constexpr std::string_view kPlayedSoFar = ": сыграно пока "_w, kColonWins = ": побед "_w,
                               kLast20 = "Последние 20 игр"_w, kLast50 = "последние 50"_w, kThisWeek = "Эта неделя"_w,
                               kLastWeek = "Прошлая неделя"_w, kNoGames = "игр нет"_w, kGames = "игр "_w,
                               kWins = ", побед "_w, kRate = ", доля побед "_w, kChance = ", случай "_w,
                               kStreak = "Самая длинная серия побед: "_w, kBestDay = "Лучший день (от "_w,
                               kBestDayEnd = " игр): "_w, kNoSuchDay = "пока нет такого дня"_w, kOf = " из "_w,
                               kBest20 = "Лучшие 20 игр подряд: "_w, kAtCount = "при Count "_w,
                               kNo20 = "пока ни при одном Count не сыграно 20 игр"_w;
    std::vector<Text> lines;
    const Form& form = player.form;
    const auto lastGames = [&](std::uint32_t n, std::string_view lead) {
        if (form.games < n) return Text(lead) + Text(kPlayedSoFar) + std::to_string(form.games);
        const std::uint32_t wins = form.WinsOfLast(n);
        return Text(lead) + Text(kColonWins) + std::to_string(wins) + " (" + PercentText(wins / double(n)) + ")";
    };
    lines.push_back(lastGames(20, kLast20) + "; " + lastGames(50, kLast50));
    if (today != 0) {
        // Weeks from Monday; 1 January 1970 was a Thursday.
        const std::int32_t number = DayNumber(today);
        const std::int32_t monday = number - ((number % 7 + 7 + 3) % 7);
        struct Week {
            std::string_view lead;
            std::int32_t from, to;
        };
        for (const Week& w : {Week{kThisWeek, monday, number}, Week{kLastWeek, monday - 7, monday - 1}}) {
            Tally t;
            for (const Row& row : player.rows)
                if (row.lastDay != 0 && DayNumber(row.lastDay) >= w.from && DayNumber(row.lastDay) <= w.to)
                    t.Add(row.tally);
            Text line =
                Text(w.lead) + " (" + DayText(DayOfNumber(w.from)) + Text(kRange) + DayText(DayOfNumber(w.to)) + "): ";
            if (t.games == 0) {
                line += Text(kNoGames);
            } else {
                const chance::Figures f = FiguresOf(t);
                line += Text(kGames) + std::to_string(t.games) + Text(kWins) + std::to_string(t.wins) + Text(kRate) +
                        PercentText(f.rate) + " (" + IntervalText(f.interval) + ")" + Text(kChance) +
                        PercentText(f.chance);
            }
            lines.push_back(line);
        }
    }
    Text streak = Text(kStreak) + std::to_string(player.longestStreak);
    if (player.longestStreak > 0 && player.longestStreakDay != 0)
        streak += " (" + DayText(player.longestStreakDay) + ")";
    lines.push_back(streak);
    // The best day: the highest rate among days of enough games, the more
    // games first among equals. A row is a day when it spans one; a day's
    // runs one after another are one day.
    Day bestDay = 0;
    std::uint64_t bestGames = 0, bestWins = 0;
    for (std::size_t i = 0; i < player.rows.size();) {
        const Day day = player.rows[i].firstDay;
        std::uint64_t games = 0, wins = 0;
        std::size_t j = i;
        for (; j < player.rows.size() && player.rows[j].firstDay == day && player.rows[j].lastDay == day; ++j) {
            games += player.rows[j].tally.games;
            wins += player.rows[j].tally.wins;
        }
        if (j == i)
            j = i + 1;  // a joined row is no one day
        else if (day != 0 && games >= kBestDayGames &&
                 (bestGames == 0 || wins * bestGames > bestWins * games ||
                  (wins * bestGames == bestWins * games && games > bestGames))) {
            bestDay = day;
            bestGames = games;
            bestWins = wins;
        }
        i = j;
    }
    Text best = Text(kBestDay) + std::to_string(kBestDayGames) + Text(kBestDayEnd);
    if (bestGames == 0)
        best += Text(kNoSuchDay);
    else
        best += DayText(bestDay) + Text(kWins) + std::to_string(bestWins) + Text(kOf) + std::to_string(bestGames) +
                " (" + PercentText(static_cast<double>(bestWins) / static_cast<double>(bestGames)) + ")";
    lines.push_back(best);
    Text best20 = Text(kBest20);
    bool any = false;
    for (const CountRow* c : CountsInOrder(player)) {
        if (c->tally.games < 20) continue;
        best20 += Text(any ? "; " : "") + Text(kAtCount) + std::to_string(c->count) + " " + Text(kDash) + " " +
                  Best20Text(*c) + " (" + PercentText(c->best20 / 20.0) + ")";
        any = true;
    }
    if (!any) best20 += Text(kNo20);
    lines.push_back(best20);
    return lines;
}

std::vector<Text> RecordNotes(const Record& record) {
    std::vector<Text> notes;
    if (record.unreadable > 0)
        notes.push_back(Text("Строк, которые не удалось прочитать и пришлось пропустить: "_w) +
                        std::to_string(record.unreadable));
    if (record.withoutName > 0)
        notes.push_back(Text("Результатов до первого имени игрока (не учтены): "_w) +
                        std::to_string(record.withoutName));
    if (record.afterOverlong > 0)
        notes.push_back(Text("Результатов после строки длиннее "_w) + std::to_string(kMaxLine) +
                        Text(" символов (не учтены): "_w) + std::to_string(record.afterOverlong));
    if (record.runsBeyondLimit > 0) notes.push_back(BeyondLimitText(record));
    return notes;
}

Text PlainReport(const Record& record, Grouping grouping, const Text* player, Day today) {
    const std::vector<const Player*> players = Chosen(record, player);
    Text out;
    if (players.empty()) out += Text("В истории нет ни одного игрока."_w) + "\n";
    for (const Player* p : players) out += ShownName(p->name) + ": " + TotalsText(p->total) + "\n";
    for (const Text& note : RecordNotes(record)) out += note + "\n";

    constexpr std::string_view kByDay = ", по дням:"_w, kByRun = ", по запускам:"_w, kByCount = ", по Count:"_w;
    constexpr std::string_view kDayHead = "день"_w, kRunHead = "запуск (день)"_w, kCountHead = "Count";
    constexpr std::string_view kForm = ", форма и рекорды:"_w;
    constexpr std::array<std::string_view, 9> kColumns = {
        "игр"_w, "побед"_w, "доля"_w, "случай"_w, "95 % интервал"_w, "p"_w, "Count"_w, "промах, мс"_w, "вывод"_w};
    constexpr std::string_view kBest20Column = "лучшие 20"_w;
    std::array<std::string_view, 9> columns = kColumns;
    if (grouping == Grouping::ByCount) columns[6] = kBest20Column;
    const std::string_view title = grouping == Grouping::ByDay   ? kByDay
                                   : grouping == Grouping::ByRun ? kByRun
                                                                 : kByCount;
    const std::string_view firstHead = grouping == Grouping::ByDay   ? kDayHead
                                       : grouping == Grouping::ByRun ? kRunHead
                                                                     : kCountHead;
    // The label's column is left-aligned, the verdict's last; the widths the
    // others have at the least, which a wider cell widens, every column
    // keeping a space before it.
    constexpr std::size_t kLast = kTableColumns - 1;
    constexpr std::size_t widths[kLast] = {0, 6, 6, 8, 8, 14, 9, 6, 11};
    for (const Player* p : players) {
        const Table table = PlayerTable(*p, grouping);
        std::size_t width[kLast];
        width[0] = std::max(grouping == Grouping::ByDay ? std::size_t{12} : std::size_t{8}, firstHead.size());
        for (std::size_t i = 1; i < kLast; ++i) width[i] = std::max(widths[i], columns[i - 1].size() + 1);
        for (const auto& cells : table.rows) {
            width[0] = std::max(width[0], cells[0].size());
            for (std::size_t i = 1; i < kLast; ++i) width[i] = std::max(width[i], cells[i].size() + 1);
        }
        out += "\n" + ShownName(p->name) + Text(kForm) + "\n";
        for (const Text& line : FormLines(*p, today)) out += "  " + line + "\n";
        out += "\n" + ShownName(p->name) + Text(title) + "\n";
        out += "  " + Padded(firstHead, width[0], false);
        for (std::size_t i = 1; i < kLast; ++i) out += Padded(columns[i - 1], width[i], true);
        out += "  " + Text(columns[kLast - 1]) + "\n";
        for (const auto& cells : table.rows) {
            out += "  " + Padded(cells[0], width[0], false);
            for (std::size_t i = 1; i < kLast; ++i) out += Padded(cells[i], width[i], true);
            out += "  " + cells[kLast] + "\n";
        }
    }
    return out;
}

Text CsvReport(const Record& record, Grouping grouping, const Text* player, const CsvDialect& dialect) {
    constexpr std::string_view kHeads[] = {"player",
                                           "row",
                                           "first_day",
                                           "last_day",
                                           "first_run",
                                           "last_run",
                                           "games",
                                           "wins",
                                           "rate",
                                           "chance",
                                           "wilson_low",
                                           "wilson_high",
                                           "p_better",
                                           "p_worse",
                                           "verdict",
                                           "count_min",
                                           "count_max",
                                           "minsek_min",
                                           "minsek_max",
                                           "interv_min",
                                           "interv_max",
                                           "defeats_with_margin",
                                           "margin_mean_ms",
                                           "margin_max_ms",
                                           "unreadable_lines",
                                           "p_adjusted",
                                           "last20_rate",
                                           "last50_rate",
                                           "best20_wins"};
    CsvCells head(dialect);
    for (std::string_view h : kHeads) head.Field(h);
    Text out = head.Line();
    const std::string_view kind = grouping == Grouping::ByDay ? "day" : grouping == Grouping::ByRun ? "run" : "count";
    for (const Player* p : Chosen(record, player)) {
        Row total;
        if (!p->rows.empty()) {
            // The earliest day and the latest, wherever they stand in the
            // file; none when no day is known.
            Span days;
            for (const Row& row : p->rows)
                for (Day day : {row.firstDay, row.lastDay})
                    if (day != 0) days.Add(day);
            if (!days.Empty()) {
                total.firstDay = days.low;
                total.lastDay = days.high;
            }
            total.firstRun = p->rows.front().firstRun;
            total.lastRun = p->rows.back().lastRun;
        }
        total.tally = p->total;
        total.form = p->form;
        out += CsvLine(dialect, p->name, "total", total, FiguresOf(p->total));
        const Table table = PlayerTable(*p, grouping);
        if (grouping == Grouping::ByCount) {
            const std::vector<const CountRow*> counts = CountsInOrder(*p);
            for (std::size_t r = 0; r < counts.size(); ++r) {
                Row row;
                row.firstDay = counts[r]->firstDay;
                row.lastDay = counts[r]->lastDay;
                row.tally = counts[r]->tally;
                out += CsvLine(dialect, p->name, kind, row, table.figures[r], counts[r]);
            }
        } else {
            for (std::size_t r = 0; r < p->rows.size(); ++r)
                out += CsvLine(dialect, p->name, kind, p->rows[r], table.figures[r]);
        }
    }
    return out;
}

}  // namespace record
