// Is a player better than guessing? A player who picks a square at random
// among Count wins one game in Count; these are the figures that compare a
// record of wins with that.
#pragma once

#include <cstdint>
#include <vector>

namespace chance {

// P(X >= k) and P(X <= k) for X ~ Binomial(n, p): the chance of winning at
// least (at most) k of n games by guessing, each game won with chance p.
double AtLeast(std::uint64_t n, std::uint64_t k, double p);
double AtMost(std::uint64_t n, std::uint64_t k, double p);

struct Interval {
    double low = 0, high = 0;
};

// The Wilson score interval of a rate of k in n, 95 % by default: unlike
// k/n ± z·sd it stays inside [0, 1] and means something for a few games.
inline constexpr double kZ95 = 1.959963984540054;
Interval Wilson(std::uint64_t n, std::uint64_t k, double z = kZ95);

enum class Verdict {
    NoGames,
    // So few games that no result of them, all won or all lost, would be a
    // verdict even for the row alone: nothing can be told yet.
    TooFew,
    Undecided,  // what guessing could well give: not yet told apart from chance
    Better,     // so many wins would come by guessing too seldom to believe
    Worse,      // so few wins would come by guessing too seldom to believe
};

// The family-wise error: a player who only guesses is told "better" or
// "worse" in any row of a table, or in the totals, at most 1 time in 20.
inline constexpr double kSignificance = 0.05;

// One or two games earn no verdict, however rare their result by guessing:
// one lucky click at Count 100 is a 1 in 100 chance, and still one click. It
// depends on the games alone, never on the wins, so such rows stay out of a
// table's family as the undecidable ones do.
inline constexpr std::uint64_t kFewestGamesForVerdict = 3;

struct Figures {
    std::uint64_t games = 0, wins = 0;
    double rate = 0;     // wins / games
    double chance = 0;   // the mean of 1/Count over the games
    double pBetter = 1;  // P(at least the wins by guessing)
    double pWorse = 1;   // P(at most the wins by guessing)
    // The p of the verdict, adjusted for the rows judged together (Holm):
    // the verdict is "better" or "worse" exactly when it is below
    // kSignificance. That of the side the wins lean to otherwise.
    double pAdjusted = 1;
    // Whether any result of these games, judged alone, could be a verdict.
    bool decidable = false;
    Interval interval;  // Wilson, 95 %
    Verdict verdict = Verdict::NoGames;
};

// Games played at one chance.
struct Part {
    double chance = 0;
    std::uint64_t games = 0;
};

// chanceSum is the sum of 1/Count over the games; parts, when known, are
// the games at each chance (their games add up to games). For games at one
// Count the count of wins by guessing is binomial; at several Counts it is a
// Poisson binomial, worked out exactly from the parts. Without the parts
// the test is the binomial at the mean chance, whose tails are never
// lighter than the exact ones from n·p̄ + 1 wins up (and n·p̄ − 1 down:
// Hoeffding, 1956); nearer the mean than that, a tail is taken no smaller
// than Markov's bound, so "better" or "worse" is never said too easily. The
// row is judged alone: its two sides, better and worse, are a family of two.
Figures FiguresOf(std::uint64_t games, std::uint64_t wins, double chanceSum, const std::vector<Part>& parts = {});

// Judges the rows of one table together, so that a player who guesses sees
// "better" or "worse" anywhere in it at most 1 time in 20, however many rows
// it has: Holm's step-down over both sides of every row that is decidable.
// A row that is not can never be a verdict, so it is left out of the family
// (whether it is depends on its games and Counts, never on its wins), and
// its verdict is TooFew. Each row's pAdjusted and verdict are set; the
// tails stay its own.
void JudgeTogether(std::vector<Figures>& rows);

}  // namespace chance
