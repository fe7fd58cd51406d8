/*
 * Keeps history lines in a queue and appends them from the front; a line leaves the queue once its
 * append has succeeded, or at the farewell. Add tries at once, and what stays behind is retried by
 * a single-shot timer from the event loop. Flush and Farewell drain the same queue without the
 * event loop, and a process-wide list of living logs lets the exit handler reach them.
 */
#include "keeping/historylog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "history/append.h"
#include "history/historyfile.h"
#include "keeping/filesplace.h"
#include "text/format.h"
#include "text/shown.h"

namespace {
constexpr int kRetryPeriodMs = 20;
constexpr int kRetryWaitMs = 10;

// Every log alive, for the exit handler. Never destroyed, so that it is
// still there when the handler runs.
std::vector<HistoryLog*>& LivingLogs() {
    static auto* logs = new std::vector<HistoryLog*>;
    return *logs;
}

}  // namespace

HistoryLog::HistoryLog(const FilesPlace& place)
    : HistoryLog(place.Kept() ? history::EnsureFileIn(place.folder) : FilePath()) {}

HistoryLog::HistoryLog(const FilePath& file) : path_(file) {
    retry_.setSingleShot(true);
    QObject::connect(&retry_, &QTimer::timeout, [this] { TryWaiting(kRetryWaitMs); });
    // A function-local static, so the handler is registered once however many logs are made.
    static const bool handlerSet = std::atexit(FarewellAll) == 0;
    (void)handlerSet;
    LivingLogs().push_back(this);
}

HistoryLog::~HistoryLog() {
    Farewell();
    auto& logs = LivingLogs();
    // Taken off the list, or FarewellAll would later call a log that no longer exists.
    logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
}

void HistoryLog::Add(std::string_view line) {
    if (path_.empty()) return;
    waiting_.emplace_back(line);
    TryWaiting(kMomentMs);
}

bool HistoryLog::Flush() {
    retry_.stop();
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole queue, not one for each line: what the first line spends waiting
    // is gone for the next. Once it has passed, the wait is clamped to 0 and a line still gets one
    // try.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(history::kLongestTurnMs);
    while (!waiting_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        switch (history::AppendLineUnlessBusy(path_, waiting_.front(),
                                              static_cast<int>(std::max<long long>(left.count(), 0)))) {
            case history::Appended::Yes: waiting_.pop_front(); continue;
            case history::Appended::Busy: Failed(WriteFaults::Kind::HistoryHeld); return false;
            case history::Appended::Failed: Failed(WriteFaults::Kind::History); return false;
        }
    }
    return true;
}

void HistoryLog::Farewell() {
    if (Flush()) return;
    // The program goes now, whoever holds the folder: the lines go at the
    // end without the turn rather than with the program.
    while (!waiting_.empty() && history::AppendLineOutOfTurn(path_, waiting_.front())) waiting_.pop_front();
    if (waiting_.empty()) return;
    std::fprintf(stderr, "kvadriks: %s\n",
                 TerminalText(Format("Не записаны в историю игр (%s) строки: %d."_w,
                                     {Arg(ShownPath(path_)), Arg(static_cast<std::int64_t>(waiting_.size()))}))
                     .c_str());
    for (const Text& line : waiting_) std::fprintf(stderr, "%s\n", TerminalText(line).c_str());
    std::fflush(stderr);
    // Emptied so that a second farewell, such as the destructor's after FarewellAll, does not
    // print the same lines again.
    waiting_.clear();
}

void HistoryLog::TryWaiting(int waitMs) {
    // Lines go out in order: a later one never passes one that waits.
    while (!waiting_.empty()) {
        switch (history::AppendLineUnlessBusy(path_, waiting_.front(), waitMs)) {
            case history::Appended::Yes:
                waiting_.pop_front();
                // The folder was free just now, so the next Busy starts a new count.
                heldSince_.reset();
                continue;
            case history::Appended::Busy: {
                const auto now = std::chrono::steady_clock::now();
                if (!heldSince_) heldSince_ = now;
                // While the hold is still short, each try may wait 10 ms and the next comes 20 ms
                // later, so the event loop runs between tries and no fault is told yet.
                if (now - *heldSince_ < std::chrono::milliseconds(history::kLongestTurnMs)) {
                    retry_.start(kRetryPeriodMs);
                    return;
                }
                // Longer than any copy takes for its turn: nobody is coming
                // back soon.
                Failed(WriteFaults::Kind::HistoryHeld);
                // heldSince_ stays set, so while the folder remains held the tries keep to this
                // slower pace.
                retry_.start(kFailedRetryMs);
                return;
            }
            case history::Appended::Failed:
                Failed(WriteFaults::Kind::History);
                retry_.start(kFailedRetryMs);
                return;
        }
    }
}

void HistoryLog::Failed(WriteFaults::Kind kind) {
    if (faults_) faults_->Failed(kind, path_);
}

void HistoryLog::FarewellAll() {
    for (HistoryLog* log : LivingLogs()) log->Farewell();
}
