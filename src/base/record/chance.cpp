#include "record/chance.h"

#include <algorithm>
#include <cmath>

namespace chance {

namespace {

// Terms smaller than this part of the sum so far change nothing in a double.
constexpr double kNegligible = 1e-17;

double LogChoose(double n, double k) { return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1); }

double Pmf(std::uint64_t n, std::uint64_t k, double p) {
    const double nn = static_cast<double>(n), kk = static_cast<double>(k);
    return std::exp(LogChoose(nn, kk) + kk * std::log(p) + (nn - kk) * std::log1p(-p));
}

// The sum of the terms from k up to n, which fall from k on (k above the mode).
double SumUpFrom(std::uint64_t n, std::uint64_t k, double p) {
    const double odds = p / (1 - p);
    double term = Pmf(n, k, p), sum = 0;
    for (std::uint64_t j = k; j <= n; ++j) {
        sum += term;
        term *= static_cast<double>(n - j) / static_cast<double>(j + 1) * odds;
        if (term <= sum * kNegligible) break;
    }
    return sum;
}

// The sum of the terms from k down to 0, which fall from k on (k at or below the mode).
double SumDownFrom(std::uint64_t n, std::uint64_t k, double p) {
    const double odds = (1 - p) / p;
    double term = Pmf(n, k, p), sum = 0;
    for (std::uint64_t j = k;; --j) {
        sum += term;
        if (j == 0) break;
        term *= static_cast<double>(j) / static_cast<double>(n - j + 1) * odds;
        if (term <= sum * kNegligible) break;
    }
    return sum;
}

}  // namespace

double AtLeast(std::uint64_t n, std::uint64_t k, double p) {
    if (k == 0) return 1;
    if (k > n || p <= 0) return 0;
    if (p >= 1) return 1;
    // Sum the side whose terms fall away from k, so that the loop is short
    // and the small tails keep their precision.
    const double mode = std::floor((static_cast<double>(n) + 1) * p);
    if (static_cast<double>(k) > mode) return std::min(1.0, SumUpFrom(n, k, p));
    return std::clamp(1 - SumDownFrom(n, k - 1, p), 0.0, 1.0);
}

double AtMost(std::uint64_t n, std::uint64_t k, double p) {
    if (k >= n) return 1;
    return AtLeast(n, n - k, 1 - p);
}

Interval Wilson(std::uint64_t n, std::uint64_t k, double z) {
    if (n == 0) return {0, 1};
    const double nn = static_cast<double>(n);
    const double rate = static_cast<double>(k) / nn;
    const double z2 = z * z;
    const double centre = (rate + z2 / (2 * nn)) / (1 + z2 / nn);
    const double half = z / (1 + z2 / nn) * std::sqrt(rate * (1 - rate) / nn + z2 / (4 * nn * nn));
    // At no wins (all wins) the lower (upper) end is 0 (1) exactly, which
    // the difference of two equal doubles would miss by a rounding.
    return {k == 0 ? 0.0 : std::max(0.0, centre - half), k == n ? 1.0 : std::min(1.0, centre + half)};
}

// The chance of each count of wins by guessing games at the parts' chances.
static std::vector<double> PoissonBinomial(const std::vector<Part>& parts) {
    std::vector<double> pmf{1.0};
    for (const Part& part : parts) {
        // The binomial of this part, then its convolution with the rest.
        std::vector<double> own(part.games + 1, 0.0);
        const double p = std::clamp(part.chance, 0.0, 1.0);
        if (p >= 1) {
            own[part.games] = 1;
        } else {
            own[0] = std::pow(1 - p, static_cast<double>(part.games));
            for (std::uint64_t j = 0; j < part.games; ++j)
                own[j + 1] = own[j] * static_cast<double>(part.games - j) / static_cast<double>(j + 1) * p / (1 - p);
            // A tiny first term may vanish where later ones do not: the
            // terms then come from their logarithms.
            if (own[0] == 0)
                for (std::uint64_t j = 0; j <= part.games; ++j) own[j] = Pmf(part.games, j, p);
        }
        std::vector<double> next(pmf.size() + part.games, 0.0);
        for (std::size_t a = 0; a < pmf.size(); ++a)
            if (pmf[a] != 0)
                for (std::size_t b = 0; b < own.size(); ++b) next[a + b] += pmf[a] * own[b];
        pmf = std::move(next);
    }
    return pmf;
}

Figures FiguresOf(std::uint64_t games, std::uint64_t wins, double chanceSum, const std::vector<Part>& parts) {
    Figures f;
    f.games = games;
    f.wins = wins;
    if (games == 0) return f;
    const double n = static_cast<double>(games);
    f.rate = static_cast<double>(wins) / n;
    f.chance = std::clamp(chanceSum / n, 0.0, 1.0);
    f.interval = Wilson(games, wins);
    double allWon = 0, allLost = 0;
    if (parts.size() > 1) {
        // Every term is summed as it is, both tails directly: no difference
        // of nearly equal sums loses a small one.
        const std::vector<double> pmf = PoissonBinomial(parts);
        double above = 0, below = 0;
        for (std::size_t j = 0; j < pmf.size(); ++j) {
            if (j >= wins) above += pmf[j];
            if (j <= wins) below += pmf[j];
        }
        f.pBetter = std::min(1.0, above);
        f.pWorse = std::min(1.0, below);
        allWon = pmf.back();
        allLost = pmf.front();
    } else {
        f.pBetter = AtLeast(games, wins, f.chance);
        f.pWorse = AtMost(games, wins, f.chance);
        allWon = AtLeast(games, games, f.chance);
        allLost = AtMost(games, 0, f.chance);
        if (parts.empty()) {
            // The mean alone: within one win of it, Hoeffding's bound does
            // not hold, and Markov's always does.
            const double mean = n * f.chance, k = static_cast<double>(wins);
            if (wins > 0 && k < mean + 1) f.pBetter = std::max(f.pBetter, std::min(1.0, mean / k));
            if (wins < games && k > mean - 1) f.pWorse = std::max(f.pWorse, std::min(1.0, (n - mean) / (n - k)));
        }
    }
    // Enough games, and could every game won, or every game lost, be told
    // from guessing, as one side of a row alone (half the significance)?
    f.decidable = games >= kFewestGamesForVerdict && std::min(allWon, allLost) < kSignificance / 2;
    std::vector<Figures> alone{f};
    JudgeTogether(alone);
    return alone.front();
}

void JudgeTogether(std::vector<Figures>& rows) {
    // Both sides of every row that has games, smallest p first.
    struct Side {
        double p;
        std::size_t row;
        bool better;
    };
    std::vector<Side> sides;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        Figures& f = rows[r];
        f.pAdjusted = 1;
        f.verdict = f.games == 0 ? Verdict::NoGames : f.decidable ? Verdict::Undecided : Verdict::TooFew;
        if (f.verdict != Verdict::Undecided) continue;
        sides.push_back({f.pBetter, r, true});
        sides.push_back({f.pWorse, r, false});
    }
    std::stable_sort(sides.begin(), sides.end(), [](const Side& a, const Side& b) { return a.p < b.p; });
    // Holm: the j-th smallest of m is weighed as (m - j) times itself, and
    // an adjusted p is never below the one before it.
    const std::size_t m = sides.size();
    double adjusted = 0;
    std::vector<double> better(rows.size(), 1), worse(rows.size(), 1);
    for (std::size_t j = 0; j < m; ++j) {
        adjusted = std::max(adjusted, std::min(1.0, static_cast<double>(m - j) * sides[j].p));
        (sides[j].better ? better : worse)[sides[j].row] = adjusted;
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        Figures& f = rows[r];
        if (f.verdict != Verdict::Undecided) continue;
        f.verdict = better[r] < kSignificance  ? Verdict::Better
                    : worse[r] < kSignificance ? Verdict::Worse
                                               : Verdict::Undecided;
        f.pAdjusted = f.verdict == Verdict::Worse    ? worse[r]
                      : f.verdict == Verdict::Better ? better[r]
                                                     : std::min(better[r], worse[r]);
    }
}

}  // namespace chance
