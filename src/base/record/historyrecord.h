// The player's record, read from the history file: per player, the games
// by day or by run, each game weighed against guessing at the Count it was
// played with. The history is read as a stream in one pass, whatever its
// size, and never written or locked; a line it cannot read is counted and
// skipped, and one too long to keep also ends the run it stands in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "files/osfiles.h"
#include "settings/settings.h"
#include "text/cp1251.h"

namespace record {

// A day as the number yyyymmdd (20240312); 0 when the run's time stamp
// could not be read.
using Day = std::int32_t;

struct Span {
    std::int32_t low = std::numeric_limits<std::int32_t>::max();
    std::int32_t high = std::numeric_limits<std::int32_t>::min();
    bool Empty() const { return low > high; }
    void Add(std::int32_t v) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    void Add(const Span& s) {
        if (s.Empty()) return;
        Add(s.low);
        Add(s.high);
    }
};

// How many of a row's games were played at each Count, kept while they are
// few enough for the exact chance of guessing them (a Poisson binomial) to
// be cheap to work out: at most kCounts Counts and kGames games. Past that
// it is given up for good, so a row's memory stays the same whatever it holds.
struct CountMix {
    static constexpr std::size_t kCounts = 8;
    static constexpr std::uint64_t kGames = 256;
    std::int32_t count[kCounts] = {};
    std::uint32_t games[kCounts] = {};
    std::uint8_t size = 0;
    bool lost = false;

    // The slot of the Count, taken if new; kCounts when the mix is lost.
    std::size_t Slot(std::int32_t c);
    void Lose() {
        size = 0;
        lost = true;
    }
    void Add(const CountMix& m, std::uint64_t gamesAfter);
};

struct Tally {
    std::uint64_t games = 0, wins = 0;
    double chanceSum = 0;          // the sum of 1/Count over the games
    CountMix mix;                  // the games at each Count, while few
    Span count, minShowMs, gapMs;  // the settings the games were played with
    // Defeats that name the chosen square (a press between the squares has
    // no margin): how many, and the right square's ms minus the chosen one's.
    std::uint64_t margins = 0;
    std::int64_t marginSum = 0;
    std::int64_t marginMax = std::numeric_limits<std::int64_t>::min();
    std::uint64_t unreadable = 0;  // lines within these runs that could not be read

    void Add(const Tally& t);
    double MarginMean() const { return margins ? static_cast<double>(marginSum) / static_cast<double>(margins) : 0; }
};

// Rows by day, by run, or a row for each Count played (the record is then
// read by day, for the form's days and weeks).
enum class Grouping { ByDay, ByRun, ByCount };

// A player's recent results, in the order played.
struct Form {
    std::uint64_t recent = 0;  // the last 64 games, the latest in bit 0, 1 for a win
    std::uint64_t games = 0;   // all the player's games so far
    // How many of the last n games were won, of the last min(n, games).
    std::uint32_t WinsOfLast(std::uint32_t n) const;
};

// A row of the table: one day, or one run, of one player. Rows stand in
// the order of the file; runs of one day that follow each other (for this
// player) make one day's row. Where a history holds more rows than the
// reader keeps, neighbours are joined, so a row may span several days or runs.
struct Row {
    Day firstDay = 0, lastDay = 0;
    std::uint32_t firstRun = 0, lastRun = 0;  // the player's runs, counted from 1
    Tally tally;
    Form form;  // the player's form after the row's last game
};

// The player's games at one Count, wherever and whenever they were played.
struct CountRow {
    std::int32_t count = 0;
    Day firstDay = 0, lastDay = 0;  // the days of the runs they were played in
    Tally tally;
    // The best 20 games in a row at this Count: the wins among the last 20
    // (bits, the latest in bit 0), and the most there ever were.
    std::uint32_t last20 = 0, winsOfLast20 = 0, best20 = 0;
};

struct Player {
    Text name;  // Windows-1251, as written in the name line
    std::uint32_t runs = 0;
    Tally total;
    std::vector<Row> rows;
    std::vector<CountRow> counts;            // in the order first played
    std::uint64_t gamesAtCountsNotKept = 0;  // past kMaxCountRows
    Form form;
    // The longest run of wins, and the day of the run it ended in (the
    // first such, 0 when unknown).
    std::uint32_t streak = 0, longestStreak = 0;
    Day longestStreakDay = 0;
};

struct Record {
    std::vector<Player> players;  // in the order their names first appear
    std::uint64_t lines = 0;
    std::uint64_t unreadable = 0;   // lines that are none of the history's lines
    std::uint64_t withoutName = 0;  // results before the first name line
    // Results after a line past kMaxLine, up to the next name line: such a
    // line ends the run it stands in, as it is most likely a name line.
    std::uint64_t afterOverlong = 0;
    // Players whose names first appear when kMaxPlayers are kept are left
    // out with their games; their names are not kept, so what is told is
    // how many runs and games went with them.
    std::uint64_t runsBeyondLimit = 0, gamesBeyondLimit = 0;
    std::optional<std::size_t> latest;  // the player of the last name line

    const Player* Find(std::string_view name) const;
};

// The settings the games count with before the first settings line.
inline constexpr std::int32_t kDefaultCount = kCountSetting.byDefault, kDefaultMinShowMs = kMinShowSetting.byDefault,
                              kDefaultGapMs = kGapSetting.byDefault;
// Bounds that keep the memory small whatever the file holds.
inline constexpr std::size_t kMaxLine = 4096;     // a longer line is unreadable
inline constexpr std::size_t kMaxPlayers = 4096;  // more names than this are left out of a whole record
inline constexpr std::size_t kMaxRows = 1 << 16;  // beyond this, neighbouring rows are joined
// Beyond this many Counts in all players, a player's games at a Count not
// yet kept are counted, not kept (the dialog offers 96; only a settings
// file written by hand reaches it).
inline constexpr std::size_t kMaxCountRows = 1 << 14;

// Reads the history a block at a time, in one pass. Told one player, it
// keeps that player alone and reads past everybody else's runs, so the
// player is found wherever the name first stands, however many came before.
class Reader {
public:
    explicit Reader(Grouping grouping = Grouping::ByDay, std::optional<Text> only = std::nullopt)
        : grouping_(grouping), only_(std::move(only)) {}
    void Feed(std::string_view bytes);
    // The last line, when the file does not end in a line break.
    Record Finish();

private:
    void Line(std::string_view line);
    void NameLine(std::string_view name, std::string_view stamp);
    void Game(bool won, bool withMargin, std::int64_t margin);
    // A victory or defeat line at p whose break is in the block: read, and
    // where the next line starts answered; else nothing, and nothing read.
    const char* ResultLine(const char* p, const char* end);
    bool Settings(std::string_view line);
    void Unreadable();
    void Overlong();
    void NewRow(Player& player, Day day);
    std::size_t CountRowOf(Player& player);
    void JoinRows();

    Grouping grouping_;
    std::optional<Text> only_;
    Record record_;
    std::unordered_map<Text, std::size_t> byName_;
    static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);
    std::size_t current_ = kNobody;  // the player whose run this is
    std::size_t rows_ = 0;           // in all players
    Tally* tally_ = nullptr;         // the current row's, none in a run that is not kept
    // Whose games a run that is not kept holds, which decides where they count.
    enum class Untallied { BeforeAnyName, BeyondLimit, NotAskedFor, AfterOverlong };
    Untallied untallied_ = Untallied::BeforeAnyName;
    // Which settings the current row has taken into its spans.
    static constexpr std::uint32_t kNoSettings = static_cast<std::uint32_t>(-1);
    std::uint32_t settingsVersion_ = 0, rowSettings_ = kNoSettings;
    std::size_t mixSlot_ = 0;  // the current row's slot for the Count played
    static constexpr std::size_t kNoCountRow = static_cast<std::size_t>(-1);
    std::size_t countRow_ = kNoCountRow;  // the current player's row for the Count played
    std::size_t countRows_ = 0;           // in all players
    Day day_ = 0;                         // the current run's
    std::int32_t count_ = kDefaultCount, minShowMs_ = kDefaultMinShowMs, gapMs_ = kDefaultGapMs;
    double chanceOfCount_ = 1.0 / kDefaultCount;
    Text pending_;          // the start of a line the last block cut
    bool tooLong_ = false;  // the pending line is past kMaxLine and will be unreadable
};

// The record of the history at the path, of every player or of the one
// named. Nothing when it cannot be read.
std::optional<Record> ReadRecord(const platform::FilePath& path, Grouping grouping,
                                 const std::optional<Text>& only = std::nullopt);

// "12.03.2024 10:15:00" (any one character between the time's fields, as
// the regional settings had it) → 20240312; 0 when it is no such stamp or
// the date is none of the calendar's (31.02.2024).
Day DayOfStamp(std::string_view stamp);

int DaysInMonth(int year, int month);
// A day as the count of days since 1 January 1970, and back: what a time
// axis and a week are measured in. Only for days the calendar has.
std::int32_t DayNumber(Day day);
Day DayOfNumber(std::int32_t number);

}  // namespace record
