// Every wait in the tests has a bound: what never comes fails the test with
// its message, instead of holding it until CTest's timeout. The bound is
// generous, since the machine may be busy with builds and other tests, and
// waiting is by polling, so that nothing but the condition decides when a
// wait ends.
#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

// Far longer than anything a test waits for takes on a loaded machine, far
// shorter than CTest's timeout.
inline constexpr std::chrono::milliseconds kPatience{60000};

// Asks until the condition holds: true when it did within the bound, false
// when it still did not after it.
template <class Condition>
[[nodiscard]] bool WaitUntil(Condition holds, std::chrono::milliseconds bound = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    auto step = std::chrono::milliseconds(1);
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(step);
        step = std::min(step * 2, std::chrono::milliseconds(20));
    }
    return true;
}
