// The figures that weigh the record against guessing: binomial tails against
// a sum of every term, the verdicts and when the games are too few to give one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "record/chance.h"
#include "record/figures.h"
#include "record/report.h"
#include "support/records.h"

namespace {

using record::Grouping;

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

}  // namespace
