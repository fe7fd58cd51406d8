// Writes that failed, told to the player: once for each kind in a run, so
// that a disk that keeps failing gives one box, not one for every line. The
// game goes on either way; what it could not write stays waiting or is
// played as it was saved before.
#pragma once

#include <array>
#include <functional>

#include "files/osfiles.h"

class WriteFaults {
public:
    // HistoryHeld: the history's folder is held by another program for longer
    // than any copy of this one takes.
    enum class Kind { History, HistoryHeld, Settings };

    // How the player is told (the windows set it); standard error always.
    std::function<void(const Text& message)> Tell;

    void Failed(Kind kind, const platform::FilePath& file);

    // The message for a kind of fault, Windows-1251.
    static Text Message(Kind kind, const platform::FilePath& file);

private:
    std::array<bool, 3> told_{};
};
