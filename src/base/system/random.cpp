/*
 * Draws numbers from one shared generator, which Randomize reseeds in place.
 */
#include "system/random.h"

#include <chrono>

int SystemRandom::Below(int n) {
    // Keeps the range below valid: n = 0 would ask for 0 to -1.
    if (n <= 1) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

namespace {
SystemRandom& TheGenerator() {
    static SystemRandom generator;
    return generator;
}
}  // namespace

Random& ProgramRandom() { return TheGenerator(); }

void Randomize() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    TheGenerator().Seed(static_cast<std::uint64_t>(now));
}
