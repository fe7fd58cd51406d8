// The player's record in figures: what the text, the CSV and the results
// window show, worked out apart from how they spell it (record/report.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "record/chance.h"
#include "record/historyrecord.h"

namespace record {

// The figures of a row's games judged alone, exact at several Counts while
// the row keeps its games at each (CountMix).
chance::Figures FiguresOf(const Tally& tally);
// The figures of a player's rows, judged together as the one table they
// make (chance::JudgeTogether): the table, the window and the CSV show these.
std::vector<chance::Figures> RowFigures(const std::vector<Row>& rows);

// The sorted order of the player's Counts, as the by-Count table has them.
std::vector<const CountRow*> CountsInOrder(const Player& player);

// A row of a player's table: its games and their figures, judged together
// with the table's other rows.
struct TableRow {
    const Row* row = nullptr;         // by day or by run
    const CountRow* count = nullptr;  // by Count
    const Tally* tally = nullptr;     // the player's own, either way
    chance::Figures figures;
};
// By day or by run, a row for each of the player's rows; by Count, a row for
// each Count played, smallest first.
std::vector<TableRow> TableRows(const Player& player, Grouping grouping);

// A player's progress in calendar time: for each day played (the last row
// of it), the share of wins among the last 20 and the last 50 games then
// (none before so many were played), and that day's chance.
struct ProgressPoint {
    std::int32_t dayNumber = 0;  // DayNumber
    std::optional<double> last20, last50;
    double chance = 0;
};
std::vector<ProgressPoint> Progress(const Player& player);

// The player's form and bests: the last 20 and 50 games, this week (from
// Monday to today) against the last, the longest winning streak, the best
// day of at least kBestDayGames games, and the best 20 in a row at each
// Count.
inline constexpr std::uint64_t kBestDayGames = 10;
struct Week {
    std::int32_t from = 0, to = 0;  // DayNumber, both in the week
    Tally tally;                    // the rows whose last day is in it
    chance::Figures figures;        // judged alone; none without games
};
struct BestDay {
    Day day = 0;
    std::uint64_t games = 0, wins = 0;
};
struct Best20 {
    std::int32_t count = 0;
    std::uint32_t wins = 0;  // the most wins in 20 games in a row at the Count
};
struct FormFigures {
    std::uint64_t games = 0;  // all the player's games
    // The wins among the last 20 and 50 games, once so many were played.
    std::optional<std::uint32_t> last20, last50;
    std::optional<std::array<Week, 2>> weeks;  // this week and the last, when today is known
    std::uint32_t longestStreak = 0;
    Day longestStreakDay = 0;  // the day of the run the first such streak ended in, 0 when unknown
    // The highest rate among days of enough games, the more games first
    // among equals; none while no day has so many.
    std::optional<BestDay> bestDay;
    std::vector<Best20> best20;  // at each Count of 20 games or more, smallest first
};
// today 0 leaves the weeks out.
FormFigures FormOf(const Player& player, Day today);
// Today, as the system's clock has it.
Day Today();

}  // namespace record
