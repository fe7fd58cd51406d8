// The program's one source of random numbers.
#pragma once

#include <cstdint>
#include <random>

class Random {
public:
    virtual ~Random() = default;
    // A uniformly drawn integer from 0 to n - 1; n must be at least 1.
    virtual int Below(int n) = 0;
};

// Seeded once, from the clock, by Randomize().
class SystemRandom final : public Random {
public:
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    int Below(int n) override;

private:
    std::mt19937_64 engine_{0};
};

// The generator every part of the program draws from.
Random& ProgramRandom();
// Seeds ProgramRandom() from the clock. Start-up calls it once.
void Randomize();
