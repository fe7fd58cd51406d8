// The record as text: the figures (record/figures.h) as the table and the
// terminal show them (Windows-1251, decimal comma), the whole record as
// plain text, and as CSV for a spreadsheet (decimal point).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "record/figures.h"

namespace record {

// "Игроки сверх первых 4096 не учтены: их запусков 2, игр 17"
Text BeyondLimitText(const Record& record);

Text VerdictText(chance::Verdict verdict);
Text DayText(Day day);                             // "12.03.2024", "?" when unknown
Text RowLabel(const Row& row, Grouping grouping);  // "12.03.2024", "3 (12.03.2024)", joined "3–4 (…)"
Text PercentText(double share);                    // "35,0 %"
Text DecimalText(double v);                        // "0,5", "12,25": up to 4 significant digits
Text PValueText(double p);                         // "0,031", "< 0,0001"
Text PText(double p);                              // "p = 0,031", "p < 0,0001"
Text IntervalText(const chance::Interval& i);      // "18,1–56,7 %"
Text SpanText(const Span& span);                   // "6", "5–9", "—"
Text MarginText(const Tally& tally);               // the mean margin in whole ms, "—" with none

// A player's table as the text and the window show it, cell for cell: for
// each row its label, games, wins, rate, chance, interval, p, Count,
// margin and verdict. By Count the Count column gives way to the best 20
// games in a row at it ("12 из 20").
inline constexpr std::size_t kTableColumns = 10;
struct Table {
    std::vector<std::array<Text, kTableColumns>> rows;
};
Table PlayerTable(const std::vector<TableRow>& rows, Grouping grouping);
inline Table PlayerTable(const Player& player, Grouping grouping) {
    return PlayerTable(TableRows(player, grouping), grouping);
}
// The table's headings, a column each, in the text and in the window.
using Headings = std::array<std::string_view, kTableColumns>;
Headings TextHeadings(Grouping grouping);    // "день", "игр", … "вывод"
Headings WindowHeadings(Grouping grouping);  // "День", "Игр", … "Вывод"

// The player's form and bests (FormFigures), a line each.
std::vector<Text> FormLines(const FormFigures& form);
inline std::vector<Text> FormLines(const Player& player, Day today) { return FormLines(FormOf(player, today)); }

// What the record says beside the players: lines that could not be read,
// results before any name or after an overlong line, players past the
// limit. One line each, for the text and the window alike.
std::vector<Text> RecordNotes(const Record& record);

// "игр 40, побед 12, доля побед 30,0 %, случай 16,7 %: лучше случая (p = 0,012)"
Text TotalsText(const Tally& tally);

// Every player's totals, one line each, then each player's rows. With a
// name, that player alone. Windows-1251, lines ended by "\n". The text
// and CSV show names as ShownName spells them (a CSV is printed on a terminal
// as often as it is read by a spreadsheet), CSV with a ' before one that a
// spreadsheet would compute as a formula.
Text PlainReport(const Record& record, Grouping grouping, const Text* player = nullptr, Day today = 0);
// How a CSV is spelled: RFC 4180 with a decimal point (any program reads it),
// or as a spreadsheet in a locale with a decimal comma opens it by a double
// click (";" between fields, CR LF; the UTF-8 BOM is the caller's, as the
// text is Windows-1251 here).
struct CsvDialect {
    char separator = ',';
    char decimal = '.';
    std::string_view lineEnd = "\n";
};
inline constexpr CsvDialect kRfcCsv{',', '.', "\n"};
inline constexpr CsvDialect kExcelCsv{';', ',', "\r\n"};
Text CsvReport(const Record& record, Grouping grouping, const Text* player = nullptr,
               const CsvDialect& dialect = kRfcCsv);

}  // namespace record
