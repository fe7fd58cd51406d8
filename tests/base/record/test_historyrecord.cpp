// The player's record read from the history, and the figures that weigh it
// against guessing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <tuple>
#include <utility>

#include "record/chance.h"
#include "record/figures.h"
#include "record/historyrecord.h"
#include "record/report.h"
#include "support/folderfixture.h"
#include "text/shown.h"

namespace {

using record::Grouping;

// The whole record in one line, so a table row can say what it expects.
std::string Describe(const record::Record& r) {
    std::string s;
    char buffer[256];
    for (const record::Player& p : r.players) {
        const record::Tally& t = p.total;
        // A long name by its length, so that the buffer holds the line.
        const std::string name = p.name.size() > 64 ? std::to_string(p.name.size()) + " bytes" : p.name;
        std::snprintf(buffer, sizeof buffer, "[%s] runs %u games %llu wins %llu chance %.4f", name.c_str(), p.runs,
                      static_cast<unsigned long long>(t.games), static_cast<unsigned long long>(t.wins), t.chanceSum);
        s += buffer;
        if (!t.count.Empty()) s += " count " + record::SpanText(t.count);
        if (!t.minShowMs.Empty()) s += " minSek " + record::SpanText(t.minShowMs);
        if (!t.gapMs.Empty()) s += " interv " + record::SpanText(t.gapMs);
        if (t.margins)
            s += " margins " + std::to_string(t.margins) + " sum " + std::to_string(t.marginSum) + " max " +
                 std::to_string(t.marginMax);
        if (t.unreadable) s += " unreadable " + std::to_string(t.unreadable);
        s += " rows";
        for (const record::Row& row : p.rows)
            s += " " + std::to_string(row.firstDay) + "/" + std::to_string(row.firstRun) + "-" +
                 std::to_string(row.lastRun) + ":" + std::to_string(row.tally.games);
        s += "; ";
    }
    s += "lines " + std::to_string(r.lines) + " unreadable " + std::to_string(r.unreadable);
    if (r.withoutName) s += " without name " + std::to_string(r.withoutName);
    if (r.afterOverlong) s += " after overlong " + std::to_string(r.afterOverlong);
    return s;
}

record::Record ReadWhole(std::string_view bytes, Grouping g = Grouping::ByDay,
                         std::optional<Text> only = std::nullopt) {
    record::Reader reader(g, std::move(only));
    reader.Feed(bytes);
    return reader.Finish();
}

record::Record ReadInPieces(std::string_view bytes, std::size_t cut, std::size_t piece, Grouping g) {
    record::Reader reader(g);
    reader.Feed(bytes.substr(0, cut));
    for (std::size_t at = cut; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
    return reader.Finish();
}

struct Fragment {
    const char* what;
    Text history;
    std::string expected;
};

constexpr std::string_view kAllKinds =
    "Тестер :> 12.03.2024 10:00:00\r\n"
    "   Победа!\r\n"
    "   Поражение! Правильный ответ 2 (315 мс), а не 4 (312 мс)!\r\n"
    "   Параметры: Count = 10; minSek = 50; interv = 1000\r\n"
    "   Поражение! Правильный ответ 0 (301 мс), а не -1 (0 мс)!\r\n"_w;
const std::string kAllKindsRead =
    "[\xD2\xE5\xF1\xF2\xE5\xF0] runs 1 games 3 wins 1 chance 0.4333 count 6\x96"
    "10 minSek 50\x96"
    "300 interv 300\x96"
    "1000 margins 1 sum 3 max 3 rows 20240312/1-1:3; lines 5 unreadable 0";

Text WithBreaks(std::string_view text, std::string_view brk) {
    Text out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        out += text.substr(at, end - at);
        out += brk;
        at = end + 2;
    }
    return out;
}

const Fragment kFragments[] = {
    {"every kind of line, CR LF", Text(kAllKinds), kAllKindsRead},
    {"lone CR", WithBreaks(kAllKinds, "\r"), kAllKindsRead},
    {"lone LF", WithBreaks(kAllKinds, "\n"), kAllKindsRead},
    {"no break after the last line", Text(kAllKinds.substr(0, kAllKinds.size() - 2)), kAllKindsRead},
    {"a name holding the mark: the last one ends it", Text("А :> Б :> 12.03.2024 10:00:00\r\n   Победа!\r\n"_w),
     "[\xC0 :> \xC1] runs 1 games 1 wins 1 chance 0.1667 count 6 minSek 300 interv 300 rows 20240312/1-1:1; "
     "lines 2 unreadable 0"},
    {"byte 0x98 in a name", Text("Ив\u0098н :> 12.03.2024 10:00:00\r\n   Победа!\r\n"_w),
     "[\xC8\xE2\x98\xED] runs 1 games 1 wins 1 chance 0.1667 count 6 minSek 300 interv 300 rows 20240312/1-1:1; "
     "lines 2 unreadable 0"},
    {"lines cut in the middle are counted, the rest read",
     Text("Тестер :> 12.03.2024 10:00:00\r\n   Пораж\r\n   Поражение! Правильный ответ 2 (315 мс), а не\r\n"
          "   Победа!\r\n   Параметры: Count = 7; minSek\r\nТес\r\n   Победа!\r\n"_w),
     "[\xD2\xE5\xF1\xF2\xE5\xF0] runs 1 games 2 wins 2 chance 0.3333 count 6 minSek 300 interv 300 unreadable 4 "
     "rows 20240312/1-1:2; lines 7 unreadable 4"},
    {"a name line whose stamp was cut starts a run of no known day",
     Text("Тестер :> 12.03.2024 10:00:00\r\n   Победа!\r\nТестер :> 13.03.20\r\n   Победа!\r\n"_w),
     "[\xD2\xE5\xF1\xF2\xE5\xF0] runs 2 games 2 wins 2 chance 0.3333 count 6 minSek 300 interv 300 "
     "rows 20240312/1-1:1 0/2-2:1; lines 4 unreadable 0"},
    {"a name line dated a day no calendar has starts a run of no known day",
     Text("Тестер :> 31.02.2024 10:00:00\r\n   Победа!\r\n"_w),
     "[\xD2\xE5\xF1\xF2\xE5\xF0] runs 1 games 1 wins 1 chance 0.1667 count 6 minSek 300 interv 300 "
     "rows 0/1-1:1; lines 2 unreadable 0"},
    {"settings outside the dialog's ranges count as played; unplayable ones are unreadable",
     Text("Тестер :> 12.03.2024 10:00:00\r\n   Параметры: Count = 3; minSek = 20; interv = 5000\r\n   Победа!\r\n"
          "   Параметры: Count = 0; minSek = 300; interv = 300\r\n"
          "   Параметры: Count = 300000; minSek = 300; interv = 300\r\n"
          "   Параметры: Count = 12; minSek = 300; interv = 99999999999\r\n   Победа!\r\n"_w),
     "[\xD2\xE5\xF1\xF2\xE5\xF0] runs 1 games 2 wins 2 chance 0.6667 count 3 minSek 20 interv 5000 unreadable 3 "
     "rows 20240312/1-1:2; lines 7 unreadable 3"},
    {"two copies interleaved: results belong to the last name line",
     Text(
         "А :> 12.03.2024 10:00:00\r\nБ :> 12.03.2024 10:00:01\r\n   Победа!\r\n"
         "   Поражение! Правильный ответ 1 (320 мс), а не 0 (300 мс)!\r\nА :> 12.03.2024 10:00:02\r\n   Победа!\r\n"_w),
     "[\xC0] runs 2 games 1 wins 1 chance 0.1667 count 6 minSek 300 interv 300 rows 20240312/1-2:1; "
     "[\xC1] runs 1 games 2 wins 1 chance 0.3333 count 6 minSek 300 interv 300 margins 1 sum 20 max 20 "
     "rows 20240312/1-1:2; lines 6 unreadable 0"},
    {"results before any name, and settings there, which still hold",
     Text("   Победа!\r\n   Параметры: Count = 5; minSek = 300; interv = 300\r\nА :> 14.03.2024 09:00:00\r\n"
          "   Победа!\r\n"_w),
     "[\xC0] runs 1 games 1 wins 1 chance 0.2000 count 5 minSek 300 interv 300 rows 20240314/1-1:1; "
     "lines 4 unreadable 0 without name 1"},
    {"a day's runs make one row, the next day another; empty lines say nothing",
     Text("А :> 12.03.2024 10:00:00\r\n   Победа!\r\n\r\n\nА :> 12.03.2024 18:00:00\r\n   Победа!\r\n"
          "А :> 13.03.2024 09:00:00\r\n   Победа!\r\n"_w),
     "[\xC0] runs 3 games 3 wins 3 chance 0.5000 count 6 minSek 300 interv 300 "
     "rows 20240312/1-2:2 20240313/3-3:1; lines 6 unreadable 0"},
    {"numbers the game never writes",
     Text("А :> 12.03.2024 10:00:00\r\n"
          "   Поражение! Правильный ответ 1 (3000000000 мс), а не 0 (1 мс)!\r\n"
          "   Поражение! Правильный ответ -1 (300 мс), а не 0 (1 мс)!\r\n"
          "   Поражение! Правильный ответ 1 (300 мс), а не -2 (1 мс)!\r\n"
          "   Поражение! Правильный ответ 1 (300 мс), а не 0 (1 мс)! \r\n"
          "   Победа! \r\n"_w),
     "[\xC0] runs 1 games 0 wins 0 chance 0.0000 unreadable 5 rows 20240312/1-1:0; lines 6 unreadable 5"},
};

void PrintTo(const Fragment& f, std::ostream* os) { *os << f.what; }

class HistoryFragments : public testing::TestWithParam<Fragment> {};

TEST_P(HistoryFragments, ReadTheSameInAnyBlocks) {
    const Fragment& f = GetParam();
    EXPECT_EQ(Describe(ReadWhole(f.history)), f.expected);
    // However the file is cut into blocks, the record is the same: a cut
    // may fall inside a line, between CR and LF, or on every byte.
    for (std::size_t cut = 0; cut <= f.history.size(); ++cut)
        ASSERT_EQ(Describe(ReadInPieces(f.history, cut, f.history.size(), Grouping::ByDay)), f.expected)
            << "cut at " << cut;
    EXPECT_EQ(Describe(ReadInPieces(f.history, 0, 1, Grouping::ByDay)), f.expected);
}

INSTANTIATE_TEST_SUITE_P(Record, HistoryFragments, testing::ValuesIn(kFragments));

TEST(HistoryRecord, ByRunEveryRunIsARow) {
    const Text history(
        "А :> 12.03.2024 10:00:00\r\n   Победа!\r\nА :> 12.03.2024 18:00:00\r\nА :> 12.03.2024 19:00:00\r\n"
        "   Победа!\r\n"_w);
    const record::Record r = ReadWhole(history, Grouping::ByRun);
    ASSERT_EQ(r.players.size(), 1u);
    ASSERT_EQ(r.players[0].rows.size(), 3u);
    EXPECT_EQ(record::RowLabel(r.players[0].rows[2], Grouping::ByRun), "3 (12.03.2024)");
    EXPECT_EQ(r.players[0].rows[1].tally.games, 0u);
}

// A line past kMaxLine is held no longer than the bound, counted as one
// unreadable line and ends the run it stands in: the games after it, up to
// the next name line, are nobody's, however the blocks cut it.
struct OverlongCase {
    const char* what;
    Text history;
    std::string expected;
    bool latestKnown;  // the last name line is a known player's
};

const Text kRun("А :> 12.03.2024 10:00:00\r\n   Победа!\r\n"_w);
const Text kStamp(" :> 12.03.2024 11:00:00"_w);
const Text kAfter(
    "   Победа!\r\n   Поражение! Правильный ответ 1 (320 мс), а не 0 (300 мс)!\r\n"
    "А :> 12.03.2024 12:00:00\r\n   Победа!\r\n"_w);
// A name line of `size` bytes, its break left out.
Text NameLineOf(std::size_t size) { return Text(size - kStamp.size(), '\xC1') + kStamp; }

const OverlongCase kOverlong[] = {
    {"a 10 MB name line, then a victory and a defeat", kRun + NameLineOf(10'000'000) + "\r\n" + kAfter,
     "[\xC0] runs 2 games 2 wins 2 chance 0.3333 count 6 minSek 300 interv 300 unreadable 1 rows 20240312/1-2:2; "
     "lines 7 unreadable 1 after overlong 2",
     true},
    {"a name line just at the limit is read", kRun + NameLineOf(record::kMaxLine) + "\r\n" + kAfter,
     "[\xC0] runs 2 games 2 wins 2 chance 0.3333 count 6 minSek 300 interv 300 rows 20240312/1-2:2; "
     "[4073 bytes] runs 1 games 2 wins 1 chance 0.3333 count 6 minSek 300 interv 300 margins 1 sum 20 max 20 "
     "rows 20240312/1-1:2; lines 7 unreadable 0",
     true},
    {"a name line a byte over the limit is not", kRun + NameLineOf(record::kMaxLine + 1) + "\n" + kAfter,
     "[\xC0] runs 2 games 2 wins 2 chance 0.3333 count 6 minSek 300 interv 300 unreadable 1 rows 20240312/1-2:2; "
     "lines 7 unreadable 1 after overlong 2",
     true},
    // Not shaped as a name line, it may still be lines run together, one of
    // them a name line: whose games follow is as unknown.
    {"an overlong line of anything else ends the run too", kRun + Text(record::kMaxLine * 3, 'x') + "\r" + kAfter,
     "[\xC0] runs 2 games 2 wins 2 chance 0.3333 count 6 minSek 300 interv 300 unreadable 1 rows 20240312/1-2:2; "
     "lines 7 unreadable 1 after overlong 2",
     true},
    {"before any name, the games after it are still nobody's",
     Text("   Победа!\r\n"_w) + NameLineOf(record::kMaxLine + 1) + "\r\n" + kAfter,
     "[\xC0] runs 1 games 1 wins 1 chance 0.1667 count 6 minSek 300 interv 300 rows 20240312/1-1:1; "
     "lines 6 unreadable 1 without name 1 after overlong 2",
     true},
    {"an overlong last line with no break after it leaves no latest player", kRun + NameLineOf(100'000),
     "[\xC0] runs 1 games 1 wins 1 chance 0.1667 count 6 minSek 300 interv 300 unreadable 1 rows 20240312/1-1:1; "
     "lines 3 unreadable 1",
     false},
};

void PrintTo(const OverlongCase& c, std::ostream* os) { *os << c.what; }

class OverlongLines : public testing::TestWithParam<OverlongCase> {};

TEST_P(OverlongLines, EndTheRunWhateverTheBlocks) {
    const OverlongCase& c = GetParam();
    const auto check = [&](const record::Record& r, const std::string& how) {
        EXPECT_EQ(Describe(r), c.expected) << how;
        EXPECT_EQ(r.latest.has_value(), c.latestKnown) << how;
    };
    check(ReadWhole(c.history), "whole");
    // The blocks a file is read in, and blocks that cut the long line many
    // times, a cut at the limit among them.
    for (std::size_t piece : {platform::kReadBlock, record::kMaxLine, std::size_t{1000}})
        check(ReadInPieces(c.history, 0, piece, Grouping::ByDay), "pieces of " + std::to_string(piece));
    // A cut at every byte around the end of the long line: within the
    // stamp, before its break, between CR and LF.
    const std::size_t end = std::min(c.history.find_first_of("\r\n", kRun.size()), c.history.size());
    for (std::size_t cut = end - 30; cut <= std::min(end + 3, c.history.size()); ++cut)
        check(ReadInPieces(c.history, cut, c.history.size(), Grouping::ByDay), "cut at " + std::to_string(cut));
    // Told the player, the reader counts the same games as nobody's.
    const record::Record one = ReadWhole(c.history, Grouping::ByDay, Text("А"_w));
    EXPECT_EQ(one.afterOverlong, ReadWhole(c.history).afterOverlong);
}

INSTANTIATE_TEST_SUITE_P(Record, OverlongLines, testing::ValuesIn(kOverlong));

// The record's notes say how many games went to nobody, in the words the
// window and the text show.
TEST(HistoryRecord, GamesAfterAnOverlongLineAreNoted) {
    const record::Record r = ReadWhole(kRun + NameLineOf(record::kMaxLine + 1) + "\r\n" + kAfter);
    const Text plain = record::PlainReport(r, Grouping::ByDay);
    EXPECT_TRUE(plain.starts_with(Text("А: игр 2, побед 2,"_w))) << plain.substr(0, 200);
    EXPECT_NE(plain.find(Text("\nСтрок, которые не удалось прочитать и пришлось пропустить: 1\n"
                              "Результатов после строки длиннее 4096 символов (не учтены): 2\n"_w)),
              Text::npos)
        << plain.substr(0, 400);
}

// However many runs, the rows kept stay within the bound, and what they
// hold together is still every game.
TEST(HistoryRecord, ManyRunsJoinNeighbouringRows) {
    Text history;
    const std::size_t runs = record::kMaxRows + 1000;
    for (std::size_t i = 0; i < runs; ++i) history += Text("А :> 12.03.2024 10:00:00\r\n   Победа!\r\n"_w);
    const record::Record r = ReadWhole(history, Grouping::ByRun);
    ASSERT_EQ(r.players.size(), 1u);
    const record::Player& p = r.players[0];
    EXPECT_LE(p.rows.size(), record::kMaxRows);
    EXPECT_EQ(p.total.games, runs);
    std::uint64_t games = 0;
    std::uint32_t nextRun = 1;
    for (const record::Row& row : p.rows) {
        games += row.tally.games;
        EXPECT_EQ(row.firstRun, nextRun);
        nextRun = row.lastRun + 1;
    }
    EXPECT_EQ(games, runs);
    EXPECT_EQ(nextRun, runs + 1);
}

// Past kMaxPlayers names, the players left out are said as such, never as
// results before any name. Told one player, the reader finds that player
// wherever the name first stands, and keeps nobody else.
TEST(HistoryRecord, PlayersBeyondTheLimit) {
    Text history;
    for (std::size_t i = 0; i <= record::kMaxPlayers; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%05u", static_cast<unsigned>(i));
        history += name + Text(" :> 12.03.2024 10:00:00\r\n   Победа!\r\n"_w);
    }
    // The player past the limit once more, then the first player, whose
    // games count again.
    history += Text(
        "P04096 :> 13.03.2024 10:00:00\r\n   Поражение! Правильный ответ 1 (320 мс), а не 0 (300 мс)!\r\n"
        "   Поражение! Правильный ответ 1 (320 мс), а не 0 (310 мс)!\r\nP00000 :> 13.03.2024 11:00:00\r\n"
        "   Победа!\r\n"_w);

    const record::Record all = ReadWhole(history);
    EXPECT_EQ(all.players.size(), record::kMaxPlayers);
    EXPECT_FALSE(all.Find("P04096"));
    EXPECT_EQ(all.players[0].total.games, 2u);
    EXPECT_EQ(all.withoutName, 0u);
    EXPECT_EQ(all.runsBeyondLimit, 2u);
    EXPECT_EQ(all.gamesBeyondLimit, 3u);
    const Text plain = record::PlainReport(all, Grouping::ByDay);
    EXPECT_EQ(plain.find(Text("Результатов до первого имени"_w)), Text::npos) << plain.substr(0, 200);
    EXPECT_NE(plain.find(Text("\nИгроки сверх первых 4096 не учтены: их запусков 2, игр 3\n"_w)), Text::npos);

    const record::Record one = ReadWhole(history, Grouping::ByDay, "P04096");
    ASSERT_EQ(one.players.size(), 1u);
    const record::Player& p = one.players[0];
    EXPECT_EQ(p.name, "P04096");
    EXPECT_EQ(p.runs, 2u);
    EXPECT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.total.games, 3u);
    EXPECT_EQ(p.total.wins, 1u);
    EXPECT_EQ(p.total.marginSum, 30);
    EXPECT_EQ(one.withoutName + one.runsBeyondLimit + one.gamesBeyondLimit, 0u);
    EXPECT_EQ(one.latest, std::nullopt);  // the last name line is another player's
    EXPECT_TRUE(record::PlainReport(one, Grouping::ByDay).starts_with("P04096: " + Text("игр 3, побед 1,"_w)));

    EXPECT_TRUE(ReadWhole(history, Grouping::ByDay, "P99999").players.empty());
}

TEST(HistoryRecord, DayOfStamp) {
    EXPECT_EQ(record::DayOfStamp("12.03.2024 10:15:00"), 20240312);
    EXPECT_EQ(record::DayOfStamp("12.03.2024 10.15.00"), 20240312);  // the regional separator
    EXPECT_EQ(record::DayOfStamp("12.03.2024 10:15.00"), 0);
    EXPECT_EQ(record::DayOfStamp("32.03.2024 10:15:00"), 0);
    EXPECT_EQ(record::DayOfStamp("12.03.2024 10:15:0"), 0);
    // Only days of the calendar: the month's length, and February's in a
    // leap year (every fourth, but not a century's unless a fourth one).
    const std::pair<const char*, record::Day> calendar[] = {
        {"31.01.2024", 20240131}, {"31.02.2024", 0},        {"30.02.2024", 0},        {"29.02.2024", 20240229},
        {"29.02.2023", 0},        {"29.02.1900", 0},        {"29.02.2000", 20000229}, {"31.04.2024", 0},
        {"30.04.2024", 20240430}, {"31.12.9999", 99991231}, {"01.01.0000", 0},        {"00.01.2024", 0},
    };
    for (const auto& [date, day] : calendar)
        EXPECT_EQ(record::DayOfStamp(std::string(date) + " 10:15:00"), day) << date;
    // Days counted from 1 January 1970, as a time axis measures them.
    EXPECT_EQ(record::DayNumber(19700101), 0);
    EXPECT_EQ(record::DayNumber(20240312) - record::DayNumber(20240229), 12);
    EXPECT_EQ(record::DayNumber(20000301) - record::DayNumber(19000301), 36525);  // 2000 leaps, 1900 not
    for (record::Day day : {19700101, 20240229, 20231231, 16000229, 99991231, 10101})
        EXPECT_EQ(record::DayOfNumber(record::DayNumber(day)), day);
}

class RecordFile : public TextFiles {};

TEST_F(RecordFile, ReadsAFileLargerThanAnyWholeFileRead) {
    Text history("А :> 12.03.2024 10:00:00\r\n"_w);
    const Text victory("   Победа!\r\n"_w);
    const std::size_t games = platform::kMaxWholeFile / victory.size() + 1000;
    history.reserve(history.size() + games * victory.size());
    for (std::size_t i = 0; i < games; ++i) history += victory;
    Write("h.txt", history);
    const std::optional<record::Record> r = record::ReadRecord(P("h.txt"), Grouping::ByDay);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->players.size(), 1u);
    EXPECT_EQ(r->players[0].total.wins, games);
    EXPECT_FALSE(record::ReadRecord(P("missing.txt"), Grouping::ByDay));
}

// --- the form and the bests

// A history of results spelled W and L, a run per day, each at its Count.
Text Played(std::initializer_list<std::tuple<const char*, int, const char*>> runs) {
    Text history;
    for (const auto& [date, count, results] : runs) {
        history += Text("Тестер :> "_w) + date + " 19:00:00\r\n";
        history += Text("   Параметры: Count = "_w) + std::to_string(count) + "; minSek = 300; interv = 300\r\n";
        for (const char* r = results; *r; ++r)
            history += *r == 'W' ? Text("   Победа!\r\n"_w)
                                 : Text("   Поражение! Правильный ответ 1 (320 мс), а не 0 (300 мс)!\r\n"_w);
    }
    return history;
}

// Two days of one week and a day of the next: the last 20 and 50 games, the
// weeks, the longest streak, the best day and the best 20 in a row at each
// Count, in the text; the progress by day; the table by Count.
TEST(RecordForm, ProgressStreaksAndBests) {
    const std::string run1 = "WWLWWWWWLLWWLWWWWWLL", run2 = "WWWWWWWWLL";
    std::string run3;
    for (int i = 0; i < 15; ++i) run3 += "WL";
    for (Grouping g : {Grouping::ByDay, Grouping::ByRun, Grouping::ByCount}) {
        const record::Record r = ReadWhole(
            Played({{"04.03.2024", 6, run1.c_str()}, {"05.03.2024", 9, run2.c_str()}, {"11.03.2024", 6, run3.c_str()}}),
            g);
        ASSERT_EQ(r.players.size(), 1u);
        const record::Player& p = r.players[0];
        const std::vector<Text> lines = record::FormLines(p, 20240313);
        const std::vector<std::string> expected = {
            "Последние 20 игр: побед 10 (50,0 %); последние 50: побед 30 (60,0 %)",
            "Эта неделя (11.03.2024–13.03.2024): игр 30, побед 15, доля побед 50,0 % (33,2–66,8 %), случай 16,7 %",
            "Прошлая неделя (04.03.2024–10.03.2024): игр 30, побед 22, доля побед 73,3 % (55,6–85,8 %), случай 14,8 %",
            "Самая длинная серия побед: 8 (05.03.2024)",
            "Лучший день (от 10 игр): 05.03.2024, побед 8 из 10 (80,0 %)",
            "Лучшие 20 игр подряд: при Count 6 — 14 из 20 (70,0 %)",
        };
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(cp1251::ToUtf8(lines[i]), expected[i]);

        const std::vector<record::ProgressPoint> progress = record::Progress(p);
        ASSERT_EQ(progress.size(), 3u);
        EXPECT_EQ(progress[1].dayNumber - progress[0].dayNumber, 1);
        EXPECT_EQ(progress[2].dayNumber - progress[0].dayNumber, 7);
        EXPECT_EQ(progress[0].last20, 0.7);
        EXPECT_EQ(progress[0].last50, std::nullopt);
        EXPECT_EQ(progress[1].last20, 0.75);
        EXPECT_EQ(progress[2].last20, 0.5);
        EXPECT_EQ(progress[2].last50, 0.6);
        EXPECT_NEAR(progress[1].chance, 1.0 / 9, 1e-12);
    }
    const record::Record r = ReadWhole(
        Played({{"04.03.2024", 6, run1.c_str()}, {"05.03.2024", 9, run2.c_str()}, {"11.03.2024", 6, run3.c_str()}}),
        Grouping::ByCount);
    const record::Table table = record::PlayerTable(r.players[0], Grouping::ByCount);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0][0], "6");
    EXPECT_EQ(table.rows[0][1], "50");
    EXPECT_EQ(table.rows[0][2], "29");
    EXPECT_EQ(table.rows[0][7], Text("14 из 20"_w));
    EXPECT_EQ(table.rows[1][0], "9");
    EXPECT_EQ(table.rows[1][4], Text("11,1 %"_w));
    EXPECT_EQ(table.rows[1][7], Text("—"_w));
    const Text plain = record::PlainReport(r, Grouping::ByCount);
    EXPECT_NE(plain.find(Text("\nТестер, по Count:\n  Count"_w)), Text::npos) << plain;
    const Text csv = record::CsvReport(r, Grouping::ByCount);
    EXPECT_NE(csv.find(Text("\nТестер,count,2024-03-04,2024-03-11,,,50,29,0.58,"_w)), Text::npos) << csv;
    EXPECT_TRUE(csv.ends_with(",,,\n")) << csv;  // Count 9: no 20 games
}

// Each Count a row, within a bound for all players together: the games at
// Counts past it are counted, so every game is still somewhere.
TEST(RecordForm, CountsStayWithinTheirBound) {
    Text history("А :> 12.03.2024 10:00:00\r\n"_w);
    const std::size_t counts = record::kMaxCountRows + 10;
    for (std::size_t c = 1; c <= counts; ++c)
        history += Text("   Параметры: Count = "_w) + std::to_string(c) + "; minSek = 300; interv = 300\r\n" +
                   Text("   Победа!\r\n"_w);
    const record::Record r = ReadWhole(history);
    const record::Player& p = r.players[0];
    EXPECT_EQ(p.counts.size(), record::kMaxCountRows);
    EXPECT_EQ(p.gamesAtCountsNotKept, 10u);
    EXPECT_EQ(p.longestStreak, counts);
    std::uint64_t games = 0;
    for (const record::CountRow& c : p.counts) games += c.tally.games;
    EXPECT_EQ(games + p.gamesAtCountsNotKept, p.total.games);
}

// --- the figures

// P(X >= k) summed term by term in long double, every term from k to n.
double NaiveAtLeast(std::uint64_t n, std::uint64_t k, double p) {
    long double sum = 0;
    for (std::uint64_t j = k; j <= n; ++j) {
        const long double logTerm =
            std::lgamma(static_cast<long double>(n) + 1) - std::lgamma(static_cast<long double>(j) + 1) -
            std::lgamma(static_cast<long double>(n - j) + 1) + j * std::log(static_cast<long double>(p)) +
            (n - j) * std::log1p(-static_cast<long double>(p));
        sum += std::exp(logTerm);
    }
    return static_cast<double>(sum);
}

TEST(Chance, SevenOfTenAtOneInSix) {
    // Σ C(10,j)·5^(10−j) for j = 7…10 over 6^10: (15000 + 1125 + 50 + 1) / 60466176.
    const double exact = 16176.0 / 60466176.0;
    EXPECT_NEAR(chance::AtLeast(10, 7, 1.0 / 6), exact, exact * 1e-12);
    EXPECT_NEAR(exact, 0.000267521465, 1e-12);
    const chance::Interval w = chance::Wilson(10, 7);
    EXPECT_NEAR(w.low, 0.396778147, 1e-9);
    EXPECT_NEAR(w.high, 0.892208733, 1e-9);
}

struct TailCase {
    std::uint64_t n, k;
    double p;
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.k << " of " << c.n << " at " << c.p; }

class ChanceTails : public testing::TestWithParam<TailCase> {};

// Both tails against the sum of every term, in the middle and far out, for
// a few games and for a lifetime of them.
TEST_P(ChanceTails, AgreeWithTheSumOfEveryTerm) {
    const TailCase c = GetParam();
    const double naive = NaiveAtLeast(c.n, c.k, c.p);
    EXPECT_NEAR(chance::AtLeast(c.n, c.k, c.p), naive, std::max(naive * 1e-9, 1e-14)) << c.n << " " << c.k;
    // P(X <= k - 1) is what P(X >= k) leaves.
    if (c.k > 0) EXPECT_NEAR(chance::AtMost(c.n, c.k - 1, c.p), 1 - naive, std::max((1 - naive) * 1e-9, 1e-12));
}

INSTANTIATE_TEST_SUITE_P(Record, ChanceTails,
                         testing::Values(TailCase{1, 1, 1.0 / 6}, TailCase{10, 0, 0.1}, TailCase{10, 2, 1.0 / 6},
                                         TailCase{10, 10, 1.0 / 6}, TailCase{200, 10, 0.2}, TailCase{200, 40, 0.2},
                                         TailCase{200, 41, 0.2}, TailCase{200, 120, 0.2},
                                         TailCase{100000, 16800, 1.0 / 6}, TailCase{100000, 16000, 1.0 / 6},
                                         TailCase{1000000, 170000, 1.0 / 6}, TailCase{50, 49, 0.99}));

TEST(Chance, EdgesAndVerdicts) {
    EXPECT_EQ(chance::AtLeast(10, 11, 0.5), 0);
    EXPECT_EQ(chance::AtLeast(10, 3, 1.0), 1);  // one square: every guess wins
    EXPECT_EQ(chance::AtMost(10, 10, 0.5), 1);
    // Two games at Count 2 and two at Count 10: the chance is their mean, 0.3.
    EXPECT_NEAR(chance::FiguresOf(4, 1, 0.5 + 0.5 + 0.1 + 0.1).chance, 0.3, 1e-12);
}

// A row alone is a family of two sides, 2.5 % each. With so few games that
// no result could reach that, the verdict says the games are too few, in
// the same words in the text and the window; with enough, a result short of
// a verdict is "not yet told apart", never "plays like a guesser".
TEST(Chance, VerdictsSayWhenTheGamesAreTooFew) {
    struct Case {
        std::uint64_t games, wins;
        int count;
        chance::Verdict verdict;
        const char* text;  // UTF-8
    };
    using V = chance::Verdict;
    const Case cases[] = {
        {0, 0, 6, V::NoGames, "нет игр"},
        {1, 1, 21, V::TooFew, "мало игр"},   // 1 in 21 by guessing: seldom, yet never seldom enough
        {1, 1, 40, V::TooFew, "мало игр"},   // exactly 2.5 %
        {1, 1, 100, V::TooFew, "мало игр"},  // 1 in 100 by guessing, and still one click
        {2, 2, 5, V::TooFew, "мало игр"},    // 1 in 25
        {2, 2, 100, V::TooFew, "мало игр"},  // 1 in 10,000, and two clicks
        {3, 3, 6, V::Better, "лучше случая"},
        {3, 2, 6, V::Undecided, "пока не отличить от случая"},
        {3, 0, 6, V::Undecided, "пока не отличить от случая"},  // 3 of 3 would have told
        {10, 2, 6, V::Undecided, "пока не отличить от случая"},
        {10, 7, 6, V::Better, "лучше случая"},
        {60, 0, 6, V::Worse, "хуже случая"},  // (5/6)^60 ≈ 0.00002
    };
    for (const Case& c : cases) {
        const chance::Figures f = chance::FiguresOf(c.games, c.wins, static_cast<double>(c.games) / c.count);
        EXPECT_EQ(f.verdict, c.verdict) << c.wins << " of " << c.games << " at Count " << c.count;
        EXPECT_EQ(cp1251::ToUtf8(record::VerdictText(f.verdict)), c.text);
    }
    // Too few games have no p to tell: the totals say so and no more.
    const record::Record r = ReadWhole(Text("А :> 12.03.2024 10:00:00\r\n   Победа!\r\n"_w));
    EXPECT_EQ(record::TotalsText(r.players[0].total),
              Text("игр 1, побед 1, доля побед 100,0 %, случай 16,7 %: мало игр"_w));
    EXPECT_NE(record::PlainReport(r, Grouping::ByDay).find(Text("     —     6          —  мало игр\n"_w)), Text::npos)
        << record::PlainReport(r, Grouping::ByDay);
}

// Games at different Counts: the wins of a guesser are a Poisson binomial.
// The binomial at the mean chance is never easier than it only from
// n·p̄ + 1 wins on (Hoeffding), so below that the exact tail is needed: one
// win at Count 26 beside a defeat at Count 83 comes by guessing with
// 1 − 25/26 · 82/83 = 0.050046, not the binomial's 0.04987. Past the games
// whose Counts a row keeps, the tail must still never be below the exact.
TEST(Chance, GamesAtMixedCountsNeverGetAnEasierTail) {
    struct Case {
        const char* what;
        int winAt, defeatAt, defeats;
        chance::Verdict verdict;
    };
    const Case cases[] = {
        // Two games earn no verdict at all; their tail must still be the exact one.
        {"a win at 26, a defeat at 83", 26, 83, 1, chance::Verdict::TooFew},
        {"a win at 41, a defeat at 1500", 41, 1500, 1, chance::Verdict::TooFew},  // the binomial says better
        {"a win at 43, 300 defeats at 166000", 43, 166000, 300, chance::Verdict::Undecided},  // too many to keep
    };
    for (const Case& c : cases) {
        Text history("А :> 12.03.2024 10:00:00\r\n"_w);
        history += Text("   Параметры: Count = "_w) + std::to_string(c.winAt) + "; minSek = 300; interv = 300\r\n";
        history += Text("   Победа!\r\n"_w);
        history += Text("   Параметры: Count = "_w) + std::to_string(c.defeatAt) + "; minSek = 300; interv = 300\r\n";
        for (int i = 0; i < c.defeats; ++i)
            history += Text("   Поражение! Правильный ответ 1 (320 мс), а не 0 (300 мс)!\r\n"_w);
        const record::Record r = ReadWhole(history);
        const chance::Figures f = record::FiguresOf(r.players[0].total);
        const long double exact = 1 - (1 - 1.0L / c.winAt) * std::pow(1 - 1.0L / c.defeatAt, c.defeats);
        if (c.defeats == 1)
            EXPECT_NEAR(f.pBetter, static_cast<double>(exact), 1e-15) << c.what;
        else
            EXPECT_GE(f.pBetter, static_cast<double>(exact)) << c.what;
        EXPECT_EQ(f.verdict, c.verdict) << c.what;
        EXPECT_EQ(record::RowFigures(r.players[0].rows)[0].pBetter, f.pBetter) << c.what;
    }
}

// A player who only guesses, clicking one of Count squares at random, must
// seldom be told anything but that he plays like chance, however many rows
// his table has: 100 such players, 60 days of 30 games each at Count 6.
// Judged a row at a time at 5 %, most of them saw "better" on some day.
TEST(Chance, GuessersSeldomSeeAVerdictInAnyRow) {
    constexpr int kGuessers = 100, kDays = 60, kGames = 30, kCount = 6;
    std::mt19937 random(20240312);  // its output is the same in every standard library
    const Text victory("   Победа!\r\n"_w);
    const Text defeat("   Поражение! Правильный ответ 1 (320 мс), а не 0 (300 мс)!\r\n"_w);
    Text history;
    for (int day = 0; day < kDays; ++day)
        for (int g = 0; g < kGuessers; ++g) {
            char line[64];
            std::snprintf(line, sizeof line, "G%03d :> %02d.%02d.2024 10:00:00\r\n", g, day % 28 + 1, day / 28 + 1);
            history += line;
            for (int game = 0; game < kGames; ++game) history += random() % kCount == 0 ? victory : defeat;
        }
    const record::Record r = ReadWhole(history);
    ASSERT_EQ(r.players.size(), std::size_t{kGuessers});
    int told = 0, toldInTotal = 0;
    for (const record::Player& p : r.players) {
        ASSERT_EQ(p.rows.size(), std::size_t{kDays});
        bool any = false;
        for (const chance::Figures& f : record::RowFigures(p.rows)) {
            ASSERT_EQ(f.games, std::uint64_t{kGames});
            any = any || f.verdict == chance::Verdict::Better || f.verdict == chance::Verdict::Worse;
        }
        told += any;
        const chance::Verdict total = record::FiguresOf(p.total).verdict;
        toldInTotal += total == chance::Verdict::Better || total == chance::Verdict::Worse;
    }
    EXPECT_LE(told, kGuessers / 10) << "guessers told better or worse on some day";
    EXPECT_LE(toldInTotal, kGuessers / 10) << "guessers told better or worse in their totals";
}

// --- the report

TEST(RecordReport, PlainAndCsv) {
    const record::Record r = ReadWhole(Text(
        "Тестер :> 12.03.2024 10:00:00\r\n   Победа!\r\n   Победа!\r\n   Победа!\r\n"
        "   Поражение! Правильный ответ 1 (320 мс), а не 0 (300 мс)!\r\nА, \"Б\" :> 13.03.2024 10:00:00\r\nмусор\r\n"_w));
    const Text plain = record::PlainReport(r, Grouping::ByDay);
    EXPECT_EQ(plain.substr(0, plain.find('\n')),
              Text("Тестер: игр 4, побед 3, доля побед 75,0 %, случай 16,7 %: лучше случая (p = 0,032)"_w));
    EXPECT_NE(plain.find(Text("\nСтрок, которые не удалось прочитать и пришлось пропустить: 1\n"_w)), Text::npos);
    EXPECT_NE(
        plain.find(Text(
            "  12.03.2024       4     3  75,0 %  16,7 %   30,1–95,4 %    0,032     6         20  лучше случая\n"_w)),
        Text::npos)
        << plain;

    const Text tester("Тестер"_w);
    const Text csv = record::CsvReport(r, Grouping::ByDay, &tester);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;  // header, total, one day
    EXPECT_NE(csv.find(tester + ",day,2024-03-12,2024-03-12,1,1,4,3,0.75,0.166667,"), Text::npos) << csv;
    const Text other("А, \"Б\""_w);
    EXPECT_NE(record::CsvReport(r, Grouping::ByRun, &other).find(Text("\"А, \"\"Б\"\"\",total,"_w)), Text::npos);
}

// The total spans the earliest day to the latest, whatever order the file
// has them in (a clock set back, two copies of the game); a rate of none
// has an interval from 0 exactly, and of all from exactly 1.
TEST(RecordReport, CsvTotalsSpanTheEarliestToTheLatestDay) {
    const record::Record r = ReadWhole(
        Text("А :> 13.03.2024 10:00:00\r\n   Поражение! Правильный ответ 1 (320 мс), а не 0 (300 мс)!\r\n"
             "А :> 31.02.2024 10:00:00\r\n"
             "А :> 11.03.2024 10:00:00\r\n   Поражение! Правильный ответ 1 (320 мс), а не 0 (300 мс)!\r\n"
             "А :> 12.03.2024 10:00:00\r\n   Поражение! Правильный ответ 1 (320 мс), а не 0 (300 мс)!\r\n"_w));
    const Text csv = record::CsvReport(r, Grouping::ByDay);
    EXPECT_NE(csv.find(Text("\nА,total,2024-03-11,2024-03-13,1,4,3,0,0,0.166667,0,"_w)), Text::npos) << csv;
    for (std::uint64_t n = 1; n <= 1000; ++n) {
        ASSERT_EQ(chance::Wilson(n, 0).low, 0) << n;
        ASSERT_EQ(chance::Wilson(n, n).high, 1) << n;
    }
}

// The CSV a spreadsheet with a decimal comma opens by a double click: the
// same cells, ";" between them and quoted where a field holds one, decimal
// commas, CR LF; a name that would be a formula is text here too.
TEST(RecordReport, ExcelCsvHasTheSameCellsWithDecimalCommas) {
    record::Record r =
        ReadWhole(Text("Тестер :> 12.03.2024 10:00:00\r\n   Победа!\r\n   Победа!\r\n   Победа!\r\n"
                       "   Поражение! Правильный ответ 1 (320 мс), а не 0 (300 мс)!\r\n"_w));
    const std::pair<Text, Text> cases[] = {
        {Text("Тестер"_w), Text("Тестер"_w)},
        {"=1;2", "\"'=1;2\""},
        {"a;b", "\"a;b\""},
        {"a,b", "a,b"},  // a comma is no separator here
        {"a\"b", "\"a\"\"b\""},
    };
    for (const auto& [name, cell] : cases) {
        r.players[0].name = name;
        const Text excel = record::CsvReport(r, Grouping::ByDay, nullptr, record::kExcelCsv);
        EXPECT_TRUE(excel.starts_with("player;row;first_day;last_day;first_run;")) << excel;
        EXPECT_EQ(std::count(excel.begin(), excel.end(), '\n'), 3) << excel;
        for (std::size_t at = excel.find('\n'); at != Text::npos; at = excel.find('\n', at + 1))
            EXPECT_EQ(excel[at - 1], '\r') << excel;
        EXPECT_NE(excel.find("\r\n" + cell + ";total;2024-03-12;2024-03-12;1;1;4;3;0,75;0,166667;"), Text::npos)
            << excel;
        EXPECT_TRUE(excel.ends_with(";1;20;20;0;0,0324074;;;\r\n")) << excel;
    }
}

// However wide a cell, the columns of the text table keep a space between
// them and stay under their heads: a day at Count 10 and 100 (a Count of
// 6 characters) and a margin of 11.
TEST(RecordReport, ColumnsNeverRunTogether) {
    const record::Record r = ReadWhole(
        Text("А :> 12.03.2024 10:00:00\r\n   Параметры: Count = 10; minSek = 300; interv = 300\r\n   Победа!\r\n"
             "   Параметры: Count = 100; minSek = 300; interv = 300\r\n"
             "   Поражение! Правильный ответ 1 (-2147483648 мс), а не 0 (2147483647 мс)!\r\n"_w));
    for (Grouping g : {Grouping::ByDay, Grouping::ByRun}) {
        const Text plain = record::PlainReport(r, g);
        const std::size_t headAt = plain.find("  " + Text(g == Grouping::ByDay ? "день"_w : "запуск (день)"_w));
        ASSERT_NE(headAt, Text::npos) << plain;
        const std::size_t headEnd = plain.find('\n', headAt);
        const Text head = plain.substr(headAt, headEnd - headAt);
        const Text row = plain.substr(headEnd + 1, plain.find('\n', headEnd + 1) - headEnd - 1);
        for (const auto& [cell, title] :
             {std::pair{Text("10–100"_w), Text("Count")}, std::pair{Text("-4294967295"), Text("промах, мс"_w)}}) {
            const std::size_t at = row.find(cell);
            ASSERT_NE(at, Text::npos) << row;
            EXPECT_EQ(row[at - 1], ' ') << row;
            EXPECT_EQ(at + cell.size(), head.find(title) + title.size()) << head << "\n" << row;
        }
    }
}

// A name is whatever was typed at the prompt: the terminal and the window
// must show it, never obey it.
TEST(RecordReport, NamesShowTheirControlBytesAsEscapes) {
    struct Case {
        Text name, shown;
    };
    const Case cases[] = {
        {"\x1B]0;title\x07", "\\x1B]0;title\\x07"},      // sets the terminal's title
        {"\x1B[2J", "\\x1B[2J"},                         // clears it
        {"\x1B]52;c;aGk=\x07", "\\x1B]52;c;aGk=\\x07"},  // writes its clipboard
        {"\x01\t\xC8\x1F\x7F", "\\x01\\x09\xC8\\x1F\\x7F"},
        {"\x98", "\\x98"},                                 // no letter: it would be U+0098, a C1 control
        {"\x80\x8A\x9F\xC0\xFF", "\x80\x8A\x9F\xC0\xFF"},  // letters: Ђ Љ џ А я
        {"C:\\x1B", "C:\\\\x1B"},                          // typed as text, and shown unlike ESC
    };
    for (const Case& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.shown;

    // Names holding every byte a name line can: what --results prints holds
    // no control for the terminal, C0 or C1, but the line breaks.
    Text history;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            history += "x" + Text(1, static_cast<char>(b)) + Text(" :> 12.03.2024 10:00:00\r\n   Победа!\r\n"_w);
    const record::Record r = ReadWhole(history);
    ASSERT_EQ(r.players.size(), 253u);
    for (Grouping g : {Grouping::ByDay, Grouping::ByRun}) {
        const std::string utf8 = cp1251::ToUtf8(record::PlainReport(r, g));
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto b = static_cast<unsigned char>(utf8[i]);
            ASSERT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7F)) << "byte " << int{b} << " at " << i;
            const bool c1 = b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
            ASSERT_FALSE(c1) << "a C1 control at " << i;
        }
        EXPECT_NE(utf8.find("\nx\\x1B: игр 1,"), std::string::npos);
        EXPECT_NE(utf8.find("\nx\\x98, по "), std::string::npos);
    }
}

// A name a spreadsheet would compute is written as text, quoted as RFC 4180
// says where it must be; the numbers beside it stay numbers, minus and all.
TEST(RecordReport, CsvNamesNeverBecomeFormulas) {
    record::Record r = ReadWhole(
        Text("Тестер :> 12.03.2024 10:00:00\r\n   Поражение! Правильный ответ 2 (300 мс), а не 4 (312 мс)!\r\n"_w));
    ASSERT_EQ(r.players.size(), 1u);
    struct Case {
        Text name, cell;
    };
    const Case cases[] = {
        {"=1+1", "'=1+1"},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        // Control bytes are spelled out, so they neither lead a formula nor
        // reach a terminal the CSV is printed on.
        {"\tx", "\\x09x"},
        {"\r=1", "\\x0D=1"},
        {"\x1b[2J", "\\x1B[2J"},
        {"=A1,B1", "\"'=A1,B1\""},
        {"=\"x\"", "\"'=\"\"x\"\"\""},
        {"a=1+1", "a=1+1"},
        {" =1", " =1"},
        {"'=1", "'=1"},
        {"", ""},
    };
    for (const Case& c : cases) {
        r.players[0].name = c.name;
        const Text csv = record::CsvReport(r, Grouping::ByDay);
        const Text total = c.cell + ",total,";
        EXPECT_EQ(csv.compare(csv.find('\n') + 1, total.size(), total), 0) << csv;
        // The total's margins (mean and largest, -12 ms), then the day's row.
        EXPECT_NE(csv.find(",1,-12,-12,0,,,,\n" + c.cell + ",day,2024-03-12,"), Text::npos) << csv;
        EXPECT_TRUE(csv.ends_with(",1,-12,-12,0,,,,\n")) << csv;
    }
}

}  // namespace
