/*
 * Queues history lines and appends them in order. Add and a single-shot timer both drain the queue
 * through TryWaiting, which restarts the timer when an append does not go through.
 */
#include "toolbox/historylog.h"

namespace {
constexpr int kRetryPeriodMs = 20;
constexpr int kRetryWaitMs = 10;
}  // namespace

HistoryLog::HistoryLog() {
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryPeriodMs);
    QObject::connect(&retry_, &QTimer::timeout, [this] { TryWaiting(kRetryWaitMs); });
}

HistoryLog::~HistoryLog() { Flush(); }

void HistoryLog::Add(std::string_view line) {
    waiting_.emplace_back(line);
    TryWaiting(kMomentMs);
}

void HistoryLog::Flush() {
    retry_.stop();
    while (!waiting_.empty()) {
        // AppendLine returns nothing, so a line leaves the queue whether or not it was written.
        AppendLine(path_, waiting_.front());
        waiting_.pop_front();
    }
}

void HistoryLog::TryWaiting(int waitMs) {
    // Lines go out in order: a later one never passes one that waits.
    while (!waiting_.empty()) {
        if (!AppendLineUnlessBusy(path_, waiting_.front(), waitMs)) {
            retry_.start();
            return;
        }
        waiting_.pop_front();
    }
}
