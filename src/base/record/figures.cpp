#include "record/figures.h"

#include <algorithm>

#include "system/clock.h"

namespace record {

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

std::vector<const CountRow*> CountsInOrder(const Player& player) {
    std::vector<const CountRow*> counts;
    for (const CountRow& c : player.counts) counts.push_back(&c);
    std::sort(counts.begin(), counts.end(), [](const CountRow* a, const CountRow* b) { return a->count < b->count; });
    return counts;
}

std::vector<TableRow> TableRows(const Player& player, Grouping grouping) {
    std::vector<TableRow> rows;
    if (grouping == Grouping::ByCount) {
        const std::vector<const CountRow*> counts = CountsInOrder(player);
        std::vector<chance::Figures> figures;
        for (const CountRow* c : counts) figures.push_back(FiguresOf(c->tally));
        chance::JudgeTogether(figures);
        for (std::size_t r = 0; r < counts.size(); ++r)
            rows.push_back({nullptr, counts[r], &counts[r]->tally, figures[r]});
        return rows;
    }
    const std::vector<chance::Figures> figures = RowFigures(player.rows);
    rows.reserve(player.rows.size());
    for (std::size_t r = 0; r < player.rows.size(); ++r)
        rows.push_back({&player.rows[r], nullptr, &player.rows[r].tally, figures[r]});
    return rows;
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

FormFigures FormOf(const Player& player, Day today) {
    FormFigures f;
    const Form& form = player.form;
    f.games = form.games;
    if (form.games >= 20) f.last20 = form.WinsOfLast(20);
    if (form.games >= 50) f.last50 = form.WinsOfLast(50);
    if (today != 0) {
        // Weeks from Monday; 1 January 1970 was a Thursday.
        const std::int32_t number = DayNumber(today);
        const std::int32_t monday = number - ((number % 7 + 7 + 3) % 7);
        std::array<Week, 2> weeks;
        weeks[0].from = monday;
        weeks[0].to = number;
        weeks[1].from = monday - 7;
        weeks[1].to = monday - 1;
        for (Week& w : weeks) {
            for (const Row& row : player.rows)
                if (row.lastDay != 0 && DayNumber(row.lastDay) >= w.from && DayNumber(row.lastDay) <= w.to)
                    w.tally.Add(row.tally);
            if (w.tally.games > 0) w.figures = FiguresOf(w.tally);
        }
        f.weeks = weeks;
    }
    f.longestStreak = player.longestStreak;
    f.longestStreakDay = player.longestStreakDay;
    // A row is a day when it spans one; a day's runs one after another are
    // one day.
    BestDay best;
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
                 (best.games == 0 || wins * best.games > best.wins * games ||
                  (wins * best.games == best.wins * games && games > best.games)))
            best = {day, games, wins};
        i = j;
    }
    if (best.games != 0) f.bestDay = best;
    for (const CountRow* c : CountsInOrder(player))
        if (c->tally.games >= 20) f.best20.push_back({c->count, c->best20});
    return f;
}

Day Today() {
    const LocalDateTime now = ProgramClock().LocalNow();
    return now.year * 10000 + now.month * 100 + now.day;
}

}  // namespace record
