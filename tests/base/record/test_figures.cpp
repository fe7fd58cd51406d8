// The record's figures apart from their spelling: the form and bests, and
// the table's rows, of a player made by hand.
#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "record/figures.h"

namespace {

using record::Day;

record::Row DayRow(Day first, Day last, std::uint64_t games, std::uint64_t wins) {
    record::Row row;
    row.firstDay = first;
    row.lastDay = last;
    row.tally.games = games;
    row.tally.wins = wins;
    return row;
}

// The best day is one day of enough games: the runs of one day one after
// another add up, a row joined over days or of no known day is none, and
// of equal rates the more games win.
TEST(RecordFigures, BestDayOfEnoughGames) {
    record::Player p;
    p.rows = {DayRow(20240301, 20240301, 12, 9),  // 75 %
              DayRow(20240302, 20240302, 9, 9),   // every game, but too few
              DayRow(20240303, 20240303, 10, 8),  // one day's two runs: 75 % of 16
              DayRow(20240303, 20240303, 6, 4),
              DayRow(20240304, 20240305, 40, 40),  // joined
              DayRow(0, 0, 30, 30)};
    const record::FormFigures f = record::FormOf(p, 0);
    ASSERT_TRUE(f.bestDay);
    EXPECT_EQ(f.bestDay->day, 20240303);
    EXPECT_EQ(f.bestDay->games, 16u);
    EXPECT_EQ(f.bestDay->wins, 12u);
    EXPECT_FALSE(f.weeks);

    p.rows.erase(p.rows.begin() + 2, p.rows.begin() + 4);
    EXPECT_EQ(record::FormOf(p, 0).bestDay->day, 20240301);
    p.rows.erase(p.rows.begin());
    EXPECT_FALSE(record::FormOf(p, 0).bestDay);
}

// This week runs from Monday to today, the last from Monday to Sunday; a
// row counts in the week of its last day.
TEST(RecordFigures, WeeksFromMonday) {
    record::Player p;
    p.rows = {DayRow(20240303, 20240303, 5, 1), DayRow(20240304, 20240305, 40, 30), DayRow(20240310, 20240311, 7, 7),
              DayRow(20240313, 20240313, 3, 0)};
    const record::FormFigures f = record::FormOf(p, 20240313);  // a Wednesday
    ASSERT_TRUE(f.weeks);
    const auto& [now, last] = *f.weeks;
    EXPECT_EQ(now.from, record::DayNumber(20240311));
    EXPECT_EQ(now.to, record::DayNumber(20240313));
    EXPECT_EQ(last.from, record::DayNumber(20240304));
    EXPECT_EQ(last.to, record::DayNumber(20240310));
    EXPECT_EQ(now.tally.games, 10u);
    EXPECT_EQ(now.figures.wins, 7u);
    EXPECT_EQ(last.tally.games, 40u);
    EXPECT_DOUBLE_EQ(last.figures.rate, 0.75);
}

// By Count the table and the bests go from the smallest Count up; the bests
// only where 20 games were played.
TEST(RecordFigures, CountsFromTheSmallest) {
    record::Player p;
    for (const auto& [count, games, best] :
         {std::tuple{9, 25u, 14u}, std::tuple{6, 30u, 12u}, std::tuple{12, 10u, 0u}}) {
        record::CountRow c;
        c.count = count;
        c.tally.games = games;
        c.best20 = best;
        p.counts.push_back(c);
    }
    const record::FormFigures f = record::FormOf(p, 0);
    ASSERT_EQ(f.best20.size(), 2u);
    EXPECT_EQ(f.best20[0].count, 6);
    EXPECT_EQ(f.best20[0].wins, 12u);
    EXPECT_EQ(f.best20[1].count, 9);
    const std::vector<record::TableRow> rows = record::TableRows(p, record::Grouping::ByCount);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].count->count, (std::array{6, 9, 12})[i]);
        EXPECT_EQ(rows[i].tally, &rows[i].count->tally);
        EXPECT_EQ(rows[i].figures.games, rows[i].tally->games);
    }
}

}  // namespace
