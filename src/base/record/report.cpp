#include "record/report.h"

#include <array>
#include <cmath>
#include <cstdio>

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

Text CsvLine(const CsvDialect& dialect, std::string_view name, std::string_view kind, const Row& row,
             const chance::Figures& f) {
    const Tally& t = row.tally;
    CsvCells cells(dialect);
    cells.Words(ShownName(name)).Field(kind).Field(IsoDay(row.firstDay)).Field(IsoDay(row.lastDay));
    cells.Whole(row.firstRun).Whole(row.lastRun).Whole(t.games).Whole(t.wins);
    if (t.games > 0)
        cells.Number(f.rate).Number(f.chance).Number(f.interval.low).Number(f.interval.high).Number(f.pBetter).Number(
            f.pWorse);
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
    return cells.Line();
}

}  // namespace

Text ShownName(std::string_view name) { return cp1251::WithVisibleControls(name); }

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

Table PlayerTable(const Player& player, Grouping grouping) {
    Table table;
    table.figures = RowFigures(player.rows);
    table.rows.reserve(player.rows.size());
    const Text dash(kDash);
    for (std::size_t r = 0; r < player.rows.size(); ++r) {
        const Row& row = player.rows[r];
        const Tally& t = row.tally;
        const chance::Figures& f = table.figures[r];
        const bool any = t.games > 0;
        table.rows.push_back({RowLabel(row, grouping), std::to_string(t.games), std::to_string(t.wins),
                              any ? PercentText(f.rate) : dash, any ? PercentText(f.chance) : dash,
                              any ? IntervalText(f.interval) : dash, f.decidable ? PValueText(f.pAdjusted) : dash,
                              SpanText(t.count), MarginText(t), VerdictText(f.verdict)});
    }
    return table;
}

std::vector<Text> RecordNotes(const Record& record) {
    std::vector<Text> notes;
    if (record.unreadable > 0)
        notes.push_back(Text("Строк, которые не удалось прочитать и пришлось пропустить: "_w) +
                        std::to_string(record.unreadable));
    if (record.withoutName > 0)
        notes.push_back(Text("Результатов до первого имени игрока (не учтены): "_w) + std::to_string(record.withoutName));
    if (record.runsBeyondLimit > 0) notes.push_back(BeyondLimitText(record));
    return notes;
}

Text PlainReport(const Record& record, Grouping grouping, const Text* player) {
    const std::vector<const Player*> players = Chosen(record, player);
    Text out;
    if (players.empty()) out += Text("В истории нет ни одного игрока."_w) + "\n";
    for (const Player* p : players) out += ShownName(p->name) + ": " + TotalsText(p->total) + "\n";
    for (const Text& note : RecordNotes(record)) out += note + "\n";

    constexpr std::string_view kByDay = ", по дням:"_w, kByRun = ", по запускам:"_w;
    constexpr std::string_view kDayHead = "день"_w, kRunHead = "запуск (день)"_w;
    constexpr std::string_view columns[] = {"игр"_w, "побед"_w, "доля"_w,       "случай"_w, "95 % интервал"_w,
                                            "p"_w,   "Count"_w, "промах, мс"_w, "вывод"_w};
    // The label's column is left-aligned, the verdict's last; the widths the
    // others have at the least, which a wider cell widens, every column
    // keeping a space before it.
    constexpr std::size_t kLast = kTableColumns - 1;
    constexpr std::size_t widths[kLast] = {0, 6, 6, 8, 8, 14, 9, 6, 11};
    for (const Player* p : players) {
        const Table table = PlayerTable(*p, grouping);
        std::size_t width[kLast];
        width[0] = grouping == Grouping::ByDay ? 12 : 8;
        for (std::size_t i = 1; i < kLast; ++i) width[i] = std::max(widths[i], columns[i - 1].size() + 1);
        for (const auto& cells : table.rows) {
            width[0] = std::max(width[0], cells[0].size());
            for (std::size_t i = 1; i < kLast; ++i) width[i] = std::max(width[i], cells[i].size() + 1);
        }
        out += "\n" + ShownName(p->name) + Text(grouping == Grouping::ByDay ? kByDay : kByRun) + "\n";
        out += "  " + Padded(grouping == Grouping::ByDay ? kDayHead : kRunHead, width[0], false);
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
    constexpr std::string_view kHeads[] = {
        "player",     "row",         "first_day",  "last_day",   "first_run",  "last_run",
        "games",      "wins",        "rate",       "chance",     "wilson_low", "wilson_high",
        "p_better",   "p_worse",     "verdict",    "count_min",  "count_max",  "minsek_min",
        "minsek_max", "interv_min",  "interv_max", "defeats_with_margin",     "margin_mean_ms",
        "margin_max_ms", "unreadable_lines", "p_adjusted"};
    CsvCells head(dialect);
    for (std::string_view h : kHeads) head.Field(h);
    Text out = head.Line();
    const std::string_view kind = grouping == Grouping::ByDay ? "day" : "run";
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
        out += CsvLine(dialect, p->name, "total", total, FiguresOf(p->total));
        const std::vector<chance::Figures> figures = RowFigures(p->rows);
        for (std::size_t r = 0; r < p->rows.size(); ++r)
            out += CsvLine(dialect, p->name, kind, p->rows[r], figures[r]);
    }
    return out;
}

}  // namespace record
