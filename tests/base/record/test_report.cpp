// The record as the player reads it: the form and the bests, the text and
// the CSV tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "record/figures.h"
#include "record/report.h"
#include "support/records.h"
#include "text/shown.h"

namespace {

using record::Grouping;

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
