// What the file layer's portable part and each system's part share.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/osfiles.h"

namespace platform::detail {

// An empty folder is the current one.
inline FilePath OrCurrent(const FilePath& folder) { return folder.empty() ? FilePath(".") : folder; }

// Twelve letters and digits from the system's unpredictable source: the
// tail of a work file's name, so that nobody can know the name beforehand
// and put something in its way.
std::string UnguessableTail();

// The whole attribute set of a folder's entry, as the system has it or as
// the nearest Windows entry would have it.
std::uint32_t AttributesOf(const std::filesystem::directory_entry& entry, const Text& name);

// The folder lock's wait, the same on every system: tries now, then again
// after pauses that grow to 8 ms, until the lock is held, another answer
// than "held by another" comes, or the time is up (never when negative).
template <class Lock>
FolderLock::State WaitForLock(Lock& lock, int waitMs) {
    if (!lock.Usable()) return FolderLock::State::Unavailable;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    int pause = 1;
    for (;;) {
        if (lock.TryLock()) {
            lock.held = true;
            return FolderLock::State::Held;
        }
        if (!lock.Contended()) return FolderLock::State::Unavailable;
        if (waitMs >= 0 && std::chrono::steady_clock::now() >= deadline) return FolderLock::State::Busy;
        SleepMs(pause);
        pause = std::min(pause * 2, 8);
    }
}

}  // namespace platform::detail
