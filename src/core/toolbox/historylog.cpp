#include "toolbox/historylog.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
constexpr int kRetryPeriodMs = 20;
constexpr int kRetryWaitMs = 10;

// Every log alive, for the exit handler. Never destroyed, so that it is
// still there when the handler runs.
std::vector<HistoryLog*>& LivingLogs() {
    static auto* logs = new std::vector<HistoryLog*>;
    return *logs;
}

void FlushLivingLogs() {
    for (HistoryLog* log : LivingLogs()) log->Flush();
}
}  // namespace

namespace {

// The file that stands under the history's name in the folder, or a new
// empty one; the name itself when neither can be (the appends then find
// out for themselves, line by line).
FilePath HistoryIn(const FilesPlace& place) {
    if (!place.Kept()) return {};
    const FilePath path = place.folder / platform::OsName(HistoryFileName());
    return EnsureFile(path).value_or(path);
}

}  // namespace

HistoryLog::HistoryLog(const FilesPlace& place) : HistoryLog(HistoryIn(place)) {}

HistoryLog::HistoryLog(const FilePath& file) : path_(file) {
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryPeriodMs);
    QObject::connect(&retry_, &QTimer::timeout, [this] { TryWaiting(kRetryWaitMs); });
    static const bool handlerSet = std::atexit(FlushLivingLogs) == 0;
    (void)handlerSet;
    LivingLogs().push_back(this);
}

HistoryLog::~HistoryLog() {
    Flush();
    auto& logs = LivingLogs();
    logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
}

void HistoryLog::Add(std::string_view line) {
    if (path_.empty()) return;
    waiting_.emplace_back(line);
    TryWaiting(kMomentMs);
}

void HistoryLog::Flush() {
    retry_.stop();
    while (!waiting_.empty()) {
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
