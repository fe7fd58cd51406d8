// The history file: where it is, that it exists, and its appends in the
// order they were made. An append waits a moment for another copy of the
// program that is busy with the same folder; when that copy takes longer,
// the line waits here and is tried again from the event loop, so the window
// never freezes and no line is lost. A folder held for longer than any copy
// takes (a copy stopped in its turn, another user holding the folder) is a
// failure like a line that could not be written (a disk that fails, a file
// that may not be written): the line waits, is tried again every so often,
// and the failure is told.
#pragma once

#include <QTimer>
#include <chrono>
#include <deque>
#include <optional>

#include "files/textfiles.h"
#include "keeping/filesplace.h"
#include "keeping/writefaults.h"

class HistoryLog {
public:
    // The history of the chosen place, made empty if it is missing. Where
    // the place keeps nothing, nothing is made and every line is dropped.
    explicit HistoryLog(const FilesPlace& place);
    // Exactly this file, as it is.
    explicit HistoryLog(const FilePath& file);
    // Whatever still waits is written before the program goes: when the log
    // is destroyed, and when the program ends by exit() without unwinding
    // (Qt does so when the display connection breaks). The folder's turn is
    // waited for a few seconds at most; lines that still wait then go at the
    // end of the file without it, and lines that even then cannot be written
    // are printed on standard error, the last place left to keep them.
    ~HistoryLog();
    HistoryLog(const HistoryLog&) = delete;
    HistoryLog& operator=(const HistoryLog&) = delete;

    // Empty when nothing is kept.
    const FilePath& Path() const { return path_; }

    // Where a failure to write is told; none by default.
    void TellFaultsTo(WriteFaults* faults) { faults_ = faults; }

    void Add(std::string_view line);
    // Writes every waiting line, waiting for other copies up to
    // history::kLongestTurnMs in all; a line that cannot be written ends it.
    // False when lines are left.
    bool Flush();
    // Flush, and the lines that are left on standard error, as the program
    // goes.
    void Farewell();
    // Farewell for every log there is: for an end the system gives no time
    // to unwind (Windows ends a session once its programs have answered).
    static void FarewellAll();
    std::size_t Waiting() const { return waiting_.size(); }

    // How long an append may hold up the window before its line waits.
    static constexpr int kMomentMs = 50;
    // How often a line that could not be written is tried again.
    static constexpr int kFailedRetryMs = 1000;

private:
    void TryWaiting(int waitMs);
    void Failed(WriteFaults::Kind kind);

    FilePath path_;
    WriteFaults* faults_ = nullptr;
    std::deque<Text> waiting_;
    QTimer retry_;
    // Since when the folder has been held by another, while it is.
    std::optional<std::chrono::steady_clock::time_point> heldSince_;
};
