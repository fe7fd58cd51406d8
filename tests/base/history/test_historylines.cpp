// Every kind of line the game writes, written by the writer and read back by
// the record's reader with the values it was written with. The reader takes a
// result line where it stands in a block, and any line through its break when
// a block cuts it; both paths are read here, so a writer and a reader that
// spell a form differently fail whichever path they differ on.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "history/lines.h"
#include "record/historyrecord.h"
#include "settings/settings.h"
#include "support/fakes.h"

namespace {

constexpr std::int32_t kMaxMs = std::numeric_limits<std::int32_t>::max();
constexpr std::string_view kTester = "Тестер"_w;
constexpr std::string_view kDefaultName = "Игрок"_w;
// Ends in the mark that parts name from stamp, so its line holds two marks in a row and only the
// last one parts them.
constexpr std::string_view kEndsInAMark = "Вася :>"_w;
// Holds the mark and ends in kSecond: a reader that took the text after the first mark for the
// name would merge the two players into one.
constexpr std::string_view kFirst = "Первый :> второй"_w;
constexpr std::string_view kSecond = "второй"_w;

// The writers give a line without its break; this adds CR LF to each, the last one too, so a
// history built here has no cut line at its end.
Text Lines(const std::vector<Text>& lines) {
    Text text;
    for (const Text& line : lines) text += line + "\r\n";
    return text;
}

// The game's first lines of a run.
Text RunStart() { return history::NameLine(kTester, history::NowStamp(ManualClock::At({2026, 3, 7, 9, 5, 2, 0}))); }

// The record of the history read in one block and again a byte at a time.
void ReadBothWays(const Text& history, const std::function<void(const record::Record&)>& check) {
    // The check runs once per reading, so it must not change what it captures. An ASSERT that
    // fails inside it leaves only the check, and the other reading still runs.
    for (const bool bytewise : {false, true}) {
        SCOPED_TRACE(bytewise ? "a byte at a time" : "in one block");
        record::Reader reader;
        if (bytewise)
            for (const char& c : history) reader.Feed(std::string_view(&c, 1));
        else
            reader.Feed(history);
        // The record is taken only after Finish, when all bytes have been fed. Every line written
        // must be known to the reader, hence no unreadable ones in either reading.
        const record::Record r = reader.Finish();
        EXPECT_EQ(r.unreadable, 0u);
        check(r);
    }
}

// The four numbers stand in the order right square, its time, chosen square, its time. A chosen
// square of -1 with 0 ms is a press that hit no square.
struct DefeatCase {
    const char* what;
    history::Defeat written;
};

TEST(HistoryLineRoundTrip, DefeatsReadBackWithTheirSquaresAndTimes) {
    const DefeatCase cases[] = {
        {"an ordinary defeat", {2, 315, 4, 312}},
        {"a press between the squares", {0, 301, -1, 0}},
        {"0 ms on both squares", {1, 0, 0, 0}},
        {"the longest time on both", {1, kMaxMs, 0, kMaxMs}},
        {"the longest right, the shortest chosen", {0, kMaxMs, 1, 0}},
        {"the shortest right, the longest chosen", {3, 0, 2, kMaxMs}},
        {"the last square of the largest field", {kCountSetting.playable.high - 1, 300, 0, 299}},
    };
    for (const DefeatCase& c : cases) {
        SCOPED_TRACE(c.what);
        const history::Defeat& w = c.written;
        const Text line = history::DefeatLine(w.right, w.rightMs, w.chosen, w.chosenMs);
        // Another line follows, so the parser has to find the end of the defeat by itself and
        // cannot lean on the end of the block.
        const Text block = line + "\r\n" + history::VictoryLine();

        // No case writes -7, so a field the parser leaves unset fails the comparisons below
        // instead of passing by luck.
        history::Defeat read{-7, -7, -7, -7};
        // The parser returns the place just behind the line's text, before its CR LF.
        ASSERT_EQ(history::DefeatAt(block.data(), block.data() + block.size(), read), block.data() + line.size());
        EXPECT_EQ(read.right, w.right);
        EXPECT_EQ(read.rightMs, w.rightMs);
        EXPECT_EQ(read.chosen, w.chosen);
        EXPECT_EQ(read.chosenMs, w.chosenMs);

        ReadBothWays(Lines({RunStart(), line}), [&](const record::Record& r) {
            ASSERT_EQ(r.players.size(), 1u);
            const record::Tally& t = r.players[0].total;
            EXPECT_EQ(t.games, 1u);
            EXPECT_EQ(t.wins, 0u);
            // A press between the squares chose no time to compare.
            EXPECT_EQ(t.margins, w.chosen >= 0 ? 1u : 0u);
            // A margin is the right square's time less the chosen one's: 315 - 312 = 3 for the
            // ordinary defeat, and -2147483647 when the right time is 0 and the chosen one the
            // longest.
            if (w.chosen >= 0) EXPECT_EQ(t.marginSum, std::int64_t{w.rightMs} - w.chosenMs);
        });
    }
}

TEST(HistoryLineRoundTrip, AVictoryReadsBackAsAWin) {
    const Text line = history::VictoryLine();
    // Two equal lines in a row: the match must end at the first, and the record must count two
    // games, not fold them into one.
    const Text block = line + "\r\n" + line;
    EXPECT_EQ(history::VictoryAt(block.data(), block.data() + block.size()), block.data() + line.size());
    ReadBothWays(Lines({RunStart(), line, line}), [](const record::Record& r) {
        ASSERT_EQ(r.players.size(), 1u);
        EXPECT_EQ(r.players[0].total.games, 2u);
        EXPECT_EQ(r.players[0].total.wins, 2u);
    });
}

TEST(HistoryLineRoundTrip, SettingsReadBackAtTheirBounds) {
    const history::Settings cases[] = {
        {static_cast<std::int32_t>(kCountSetting.dialog.low), static_cast<std::int32_t>(kMinShowSetting.dialog.low),
         static_cast<std::int32_t>(kGapSetting.dialog.low)},
        {static_cast<std::int32_t>(kCountSetting.dialog.high), static_cast<std::int32_t>(kMinShowSetting.dialog.high),
         static_cast<std::int32_t>(kGapSetting.dialog.high)},
        {static_cast<std::int32_t>(kCountSetting.dialog.low), static_cast<std::int32_t>(kMinShowSetting.dialog.high),
         static_cast<std::int32_t>(kGapSetting.dialog.low)},
        // Beyond the dialog, as far as the game plays.
        {static_cast<std::int32_t>(kCountSetting.playable.low), static_cast<std::int32_t>(kMinShowSetting.playable.low),
         static_cast<std::int32_t>(kGapSetting.playable.low)},
        {static_cast<std::int32_t>(kCountSetting.playable.high),
         static_cast<std::int32_t>(kMinShowSetting.playable.high),
         static_cast<std::int32_t>(kGapSetting.playable.high)},
    };
    for (const history::Settings& w : cases) {
        SCOPED_TRACE(std::to_string(w.count) + "/" + std::to_string(w.minShowMs) + "/" + std::to_string(w.gapMs));
        const Text line = history::SettingsLine(w.count, w.minShowMs, w.gapMs);

        history::Settings read{-7, -7, -7};
        // Here the block ends with the last digit and no break follows, so the parser must accept
        // the end of the block as the end of the number.
        ASSERT_EQ(history::SettingsAt(line.data(), line.data() + line.size(), read), line.data() + line.size());
        EXPECT_EQ(read.count, w.count);
        EXPECT_EQ(read.minShowMs, w.minShowMs);
        EXPECT_EQ(read.gapMs, w.gapMs);

        // The victory gives the settings one game to apply to; the tally is then that single
        // game's.
        ReadBothWays(Lines({RunStart(), line, history::VictoryLine()}), [&](const record::Record& r) {
            ASSERT_EQ(r.players.size(), 1u);
            const record::Tally& t = r.players[0].total;
            // Low and high both equal the written count, so the settings a run has before any such
            // line, under which no game was played here, must not widen the range.
            EXPECT_EQ(t.count.low, w.count);
            EXPECT_EQ(t.count.high, w.count);
            EXPECT_EQ(t.minShowMs.low, w.minShowMs);
            EXPECT_EQ(t.gapMs.low, w.gapMs);
            // A guess wins one time in count, and one game was played: at Count 5 the sum is 0.2.
            EXPECT_DOUBLE_EQ(t.chanceSum, 1.0 / w.count);
        });
    }
}

// The name prompt takes any character Windows-1251 spells but the controls
// below a space, 18 of them, its spaces trimmed at both ends.
std::vector<Text> NamesOfEveryByte() {
    std::vector<Text> names;
    // From 0x20 to 0xFF in steps of 16 makes 14 names. The counters are int because a char could
    // not pass 0xFF to end the loop.
    for (int b = 0x20; b <= 0xFF; b += 16) {
        // The brackets keep the space at 0x20 away from the name's end, where the prompt would
        // trim it, and bring 16 characters to the 18 allowed.
        Text name = "[";
        for (int k = b; k < b + 16 && k <= 0xFF; ++k) name += static_cast<char>(k);
        names.push_back(name + "]");
    }
    return names;
}

struct NameCase {
    Text name;
    LocalDateTime at;
    // The day as one number, year * 10000 + month * 100 + day: 7 March 2026 is 20260307, and the
    // first day of year 1 is 10101, without leading zeros.
    record::Day day;
};

TEST(HistoryLineRoundTrip, NamesReadBackByteForByteWithTheDayOfTheirStamp) {
    // These names hold the mark, end in it or look like a whole name line themselves. The reader
    // must part name and stamp at the last mark, or the name comes back short.
    std::vector<NameCase> cases = {
        {Text(kDefaultName), {2026, 3, 7, 9, 5, 2, 0}, 20260307},
        {"a :> b", {2026, 3, 7, 9, 5, 2, 0}, 20260307},
        {Text(kEndsInAMark), {1999, 12, 31, 23, 59, 59, 0}, 19991231},
        {":> :> :>", {1, 1, 1, 0, 0, 0, 0}, 10101},
        {"x :> 01.02.2026 03:04:05", {9999, 12, 31, 23, 59, 59, 999}, 99991231},
    };
    for (const Text& name : NamesOfEveryByte()) cases.push_back({name, {2026, 2, 28, 12, 0, 0, 0}, 20260228});

    for (const NameCase& c : cases) {
        SCOPED_TRACE(cp1251::ToUtf8(c.name));
        const Text stamp = history::NowStamp(ManualClock::At(c.at));
        const Text line = history::NameLine(c.name, stamp);

        std::string_view name, readStamp;
        ASSERT_TRUE(history::ReadNameLine(line, name, readStamp));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(readStamp, stamp);

        ReadBothWays(Lines({line, history::VictoryLine()}), [&](const record::Record& r) {
            ASSERT_EQ(r.players.size(), 1u);
            EXPECT_EQ(r.players[0].name, c.name);
            // One win on one day makes one row, whose first day must come from the line's stamp
            // and not from a date within the name.
            ASSERT_EQ(r.players[0].rows.size(), 1u);
            EXPECT_EQ(r.players[0].rows[0].firstDay, c.day);
            EXPECT_EQ(r.players[0].total.wins, 1u);
        });
    }
}

// Lines of every kind after each other, as a few runs leave them: each line
// goes to the run and the settings it follows, none is taken for another kind.
TEST(HistoryLineRoundTrip, RunsOfEveryKindKeepTheirOwnLines) {
    const Text stamp = history::NowStamp(ManualClock::At({2026, 3, 7, 9, 5, 2, 0}));
    // The first settings line stands before any name, and the second falls in the middle of the
    // first player's run. Both players share one stamp, so only the name lines part their games.
    const Text history = Lines({
        history::SettingsLine(5, 50, 1000),
        history::NameLine(kFirst, stamp),
        history::DefeatLine(1, 400, -1, 0),
        history::VictoryLine(),
        history::SettingsLine(100, 1000, 50),
        history::DefeatLine(0, 0, 2, kMaxMs),
        history::NameLine(kSecond, stamp),
        history::DefeatLine(3, kMaxMs, 1, 0),
    });
    ReadBothWays(history, [&](const record::Record& r) {
        EXPECT_EQ(r.lines, 8u);
        ASSERT_EQ(r.players.size(), 2u);
        const record::Tally& first = r.players[0].total;
        EXPECT_EQ(r.players[0].name, kFirst);
        // Two defeats and a victory. The defeat with chosen -1 counts as a game but gives no
        // margin, which leaves 0 - kMaxMs as the whole sum.
        EXPECT_EQ(first.games, 3u);
        EXPECT_EQ(first.wins, 1u);
        EXPECT_EQ(first.margins, 1u);
        EXPECT_EQ(first.marginSum, -std::int64_t{kMaxMs});
        // Count 5 was set before the name line and still holds for the games after it; 100 comes
        // from the change within the run.
        EXPECT_EQ(first.count.low, 5);
        EXPECT_EQ(first.count.high, 100);
        const record::Tally& second = r.players[1].total;
        EXPECT_EQ(r.players[1].name, kSecond);
        EXPECT_EQ(second.games, 1u);
        EXPECT_EQ(second.marginSum, std::int64_t{kMaxMs});
        // The second run has no settings line of its own: the gap of 50 is carried over from the
        // run before.
        EXPECT_EQ(second.gapMs.low, 50);
    });
}

}  // namespace
