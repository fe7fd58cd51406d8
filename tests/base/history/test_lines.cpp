/*
 * Pins the exact text of the history's lines and of the stamp in them, since a history already
 * written must stay readable.
 */
#include <gtest/gtest.h>

#include "history/lines.h"
#include "support/fakes.h"

namespace {

TEST(NowStamp, TwoDigitFieldsAndAFourDigitYear) {
    // The 999 ms are cut off, not rounded up to second 03.
    EXPECT_EQ(history::NowStamp(ManualClock::At({2026, 3, 7, 9, 5, 2, 999})), "07.03.2026 09:05:02");
    EXPECT_EQ(history::NowStamp(ManualClock::At({1999, 12, 31, 23, 59, 59, 0})), "31.12.1999 23:59:59");
    EXPECT_EQ(TimeSeparator(), ':');
}

TEST(HistoryLines, Forms) {
    // The "%s" must come out as typed: a name is text, never a format.
    EXPECT_EQ(history::NameLine("Вася 100%s"_w, "01.02.2026 03:04:05"), Text("Вася 100%s :> 01.02.2026 03:04:05"_w));
    EXPECT_EQ(history::VictoryLine(), Text("   Победа!"_w));
    EXPECT_EQ(history::DefeatLine(2, 315, 4, 312),
              Text("   Поражение! Правильный ответ 2 (315 мс), а не 4 (312 мс)!"_w));
    EXPECT_EQ(history::DefeatLine(0, 301, -1, 0), Text("   Поражение! Правильный ответ 0 (301 мс), а не -1 (0 мс)!"_w));
    EXPECT_EQ(history::SettingsLine(5, 50, 1000), Text("   Параметры: Count = 5; minSek = 50; interv = 1000"_w));
}

}  // namespace
