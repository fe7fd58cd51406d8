#include "record/report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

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

// "12 из 20": the most wins in 20 games in a row at a Count.
Text Best20Text(std::uint32_t wins) {
    constexpr std::string_view kOf20 = " из 20"_w;
    return std::to_string(wins) + Text(kOf20);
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

Text TotalsText(const Tally& t) {
    const chance::Figures f = FiguresOf(t);
    if (t.games == 0) return Text("игр нет"_w);
    constexpr std::string_view kGames = "игр "_w, kWins = ", побед "_w, kRate = ", доля побед "_w,
                               kChance = ", случай "_w;
    const Text told = Text(kGames) + std::to_string(t.games) + Text(kWins) + std::to_string(t.wins) + Text(kRate) +
                      PercentText(f.rate) + Text(kChance) + PercentText(f.chance) + ": " + VerdictText(f.verdict);
    return f.decidable ? told + " (" + PText(f.pAdjusted) + ")" : told;
}

Table PlayerTable(const std::vector<TableRow>& rows, Grouping grouping) {
    Table table;
    table.rows.reserve(rows.size());
    const Text dash(kDash);
    for (const TableRow& row : rows) {
        const Tally& t = *row.tally;
        const chance::Figures& f = row.figures;
        const bool any = t.games > 0;
        Text label = row.count ? std::to_string(row.count->count) : RowLabel(*row.row, grouping);
        Text seventh = !row.count                    ? SpanText(row.row->tally.count)
                       : row.count->tally.games < 20 ? dash
                                                     : Best20Text(row.count->best20);
        table.rows.push_back({std::move(label), std::to_string(t.games), std::to_string(t.wins),
                              any ? PercentText(f.rate) : dash, any ? PercentText(f.chance) : dash,
                              any ? IntervalText(f.interval) : dash, f.decidable ? PValueText(f.pAdjusted) : dash,
                              std::move(seventh), MarginText(t), VerdictText(f.verdict)});
    }
    return table;
}

Headings TextHeadings(Grouping grouping) {
    Headings heads = {"",    "игр"_w,   "побед"_w,      "доля"_w, "случай"_w, "95 % интервал"_w,
                      "p"_w, "Count"_w, "промах, мс"_w, "вывод"_w};
    heads[0] = grouping == Grouping::ByDay ? "день"_w : grouping == Grouping::ByRun ? "запуск (день)"_w : "Count";
    if (grouping == Grouping::ByCount) heads[7] = "лучшие 20"_w;
    return heads;
}

Headings WindowHeadings(Grouping grouping) {
    Headings heads = {"",    "Игр"_w,   "Побед"_w,      "Доля побед"_w, "Случай"_w, "95 % интервал"_w,
                      "p"_w, "Count"_w, "Промах, мс"_w, "Вывод"_w};
    heads[0] = grouping == Grouping::ByDay ? "День"_w : grouping == Grouping::ByRun ? "Запуск (день)"_w : "Count";
    if (grouping == Grouping::ByCount) heads[7] = "Лучшие 20 подряд"_w;
    return heads;
}

std::vector<Text> FormLines(const FormFigures& form) {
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
    const auto lastGames = [&](std::uint32_t n, const std::optional<std::uint32_t>& wins, std::string_view lead) {
        if (!wins) return Text(lead) + Text(kPlayedSoFar) + std::to_string(form.games);
        return Text(lead) + Text(kColonWins) + std::to_string(*wins) + " (" + PercentText(*wins / double(n)) + ")";
    };
    lines.push_back(lastGames(20, form.last20, kLast20) + "; " + lastGames(50, form.last50, kLast50));
    if (form.weeks) {
        for (const auto& [lead, w] : {std::pair{kThisWeek, (*form.weeks)[0]}, std::pair{kLastWeek, (*form.weeks)[1]}}) {
            Text line =
                Text(lead) + " (" + DayText(DayOfNumber(w.from)) + Text(kRange) + DayText(DayOfNumber(w.to)) + "): ";
            if (w.tally.games == 0) {
                line += Text(kNoGames);
            } else {
                const chance::Figures& f = w.figures;
                line += Text(kGames) + std::to_string(w.tally.games) + Text(kWins) + std::to_string(w.tally.wins) +
                        Text(kRate) + PercentText(f.rate) + " (" + IntervalText(f.interval) + ")" + Text(kChance) +
                        PercentText(f.chance);
            }
            lines.push_back(line);
        }
    }
    Text streak = Text(kStreak) + std::to_string(form.longestStreak);
    if (form.longestStreak > 0 && form.longestStreakDay != 0) streak += " (" + DayText(form.longestStreakDay) + ")";
    lines.push_back(streak);
    Text best = Text(kBestDay) + std::to_string(kBestDayGames) + Text(kBestDayEnd);
    if (!form.bestDay)
        best += Text(kNoSuchDay);
    else
        best += DayText(form.bestDay->day) + Text(kWins) + std::to_string(form.bestDay->wins) + Text(kOf) +
                std::to_string(form.bestDay->games) + " (" +
                PercentText(static_cast<double>(form.bestDay->wins) / static_cast<double>(form.bestDay->games)) + ")";
    lines.push_back(best);
    Text best20 = Text(kBest20);
    bool any = false;
    for (const Best20& b : form.best20) {
        best20 += Text(any ? "; " : "") + Text(kAtCount) + std::to_string(b.count) + " " + Text(kDash) + " " +
                  Best20Text(b.wins) + " (" + PercentText(b.wins / 20.0) + ")";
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
    constexpr std::string_view kForm = ", форма и рекорды:"_w;
    const Headings heads = TextHeadings(grouping);
    const std::string_view title = grouping == Grouping::ByDay   ? kByDay
                                   : grouping == Grouping::ByRun ? kByRun
                                                                 : kByCount;
    // The label's column is left-aligned, the verdict's last; the widths the
    // others have at the least, which a wider cell widens, every column
    // keeping a space before it.
    constexpr std::size_t kLast = kTableColumns - 1;
    constexpr std::size_t widths[kLast] = {0, 6, 6, 8, 8, 14, 9, 6, 11};
    for (const Player* p : players) {
        const Table table = PlayerTable(*p, grouping);
        std::size_t width[kLast];
        width[0] = std::max(grouping == Grouping::ByDay ? std::size_t{12} : std::size_t{8}, heads[0].size());
        for (std::size_t i = 1; i < kLast; ++i) width[i] = std::max(widths[i], heads[i].size() + 1);
        for (const auto& cells : table.rows) {
            width[0] = std::max(width[0], cells[0].size());
            for (std::size_t i = 1; i < kLast; ++i) width[i] = std::max(width[i], cells[i].size() + 1);
        }
        out += "\n" + ShownName(p->name) + Text(kForm) + "\n";
        for (const Text& line : FormLines(*p, today)) out += "  " + line + "\n";
        out += "\n" + ShownName(p->name) + Text(title) + "\n";
        out += "  " + Padded(heads[0], width[0], false);
        for (std::size_t i = 1; i < kLast; ++i) out += Padded(heads[i], width[i], true);
        out += "  " + Text(heads[kLast]) + "\n";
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
        for (const TableRow& r : TableRows(*p, grouping)) {
            if (!r.count) {
                out += CsvLine(dialect, p->name, kind, *r.row, r.figures);
                continue;
            }
            Row row;
            row.firstDay = r.count->firstDay;
            row.lastDay = r.count->lastDay;
            row.tally = r.count->tally;
            out += CsvLine(dialect, p->name, kind, row, r.figures, r.count);
        }
    }
    return out;
}

}  // namespace record
