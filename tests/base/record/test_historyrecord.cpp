// The player's record read from the history: the same in blocks of any size,
// its rows, its bounds, and a file larger than any whole read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "record/historyrecord.h"
#include "record/report.h"
#include "support/folderfixture.h"
#include "support/records.h"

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

}  // namespace
