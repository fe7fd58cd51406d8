/*
 * Queues history lines and appends them to the file in order, keeping each in waiting_ until its
 * append succeeds. Add tries at once; when the file is busy or the append fails, the single-shot
 * retry_ timer tries again later. Flush writes the queue without the timer, and Farewell, called
 * by the destructor and at exit, prints what could not be written to standard error.
 */
#include "toolbox/historylog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "history/append.h"
#include "history/historyfile.h"
#include "platform/format.h"
#include "toolbox/filesplace.h"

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

// Where the place keeps nothing the path is empty, and Add then drops its lines.
HistoryLog::HistoryLog(const FilesPlace& place)
    : HistoryLog(place.Kept() ? history::EnsureFileIn(place.folder) : FilePath()) {}

HistoryLog::HistoryLog(const FilePath& file) : path_(file) {
    retry_.setSingleShot(true);
    QObject::connect(&retry_, &QTimer::timeout, [this] { TryWaiting(kRetryWaitMs); });
    // A static initialiser runs once, so the exit handler is registered a single time however many
    // logs are made.
    static const bool handlerSet = std::atexit(FarewellAll) == 0;
    (void)handlerSet;
    LivingLogs().push_back(this);
}

HistoryLog::~HistoryLog() {
    Farewell();
    auto& logs = LivingLogs();
    // Off the list, so that the exit handler cannot reach a destroyed log.
    logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
}

void HistoryLog::Add(std::string_view line) {
    if (path_.empty()) return;
    waiting_.emplace_back(line);
    TryWaiting(kMomentMs);
}

bool HistoryLog::Flush() {
    retry_.stop();
    while (!waiting_.empty()) {
        if (!history::AppendLine(path_, waiting_.front())) {
            if (faults_) faults_->Failed(WriteFaults::Kind::History, path_);
            return false;
        }
        waiting_.pop_front();
    }
    return true;
}

void HistoryLog::Farewell() {
    if (Flush()) return;
    std::fprintf(stderr, "kvadriks: %s\n",
                 TerminalText(Format("Не записаны в историю игр (%s) строки: %d."_w,
                                     {Arg(ShownPath(path_)), Arg(static_cast<std::int64_t>(waiting_.size()))}))
                     .c_str());
    for (const Text& line : waiting_) std::fprintf(stderr, "%s\n", TerminalText(line).c_str());
    std::fflush(stderr);
    // A log alive at exit may get a second Farewell from its destructor; the empty queue keeps
    // that one silent.
    waiting_.clear();
}

void HistoryLog::TryWaiting(int waitMs) {
    // Lines go out in order: a later one never passes one that waits.
    while (!waiting_.empty()) {
        switch (history::AppendLineUnlessBusy(path_, waiting_.front(), waitMs)) {
            case history::Appended::Yes: waiting_.pop_front(); continue;
            case history::Appended::Busy: retry_.start(kRetryPeriodMs); return;
            case history::Appended::Failed:
                if (faults_) faults_->Failed(WriteFaults::Kind::History, path_);
                retry_.start(kFailedRetryMs);
                return;
        }
    }
}

void HistoryLog::FarewellAll() {
    for (HistoryLog* log : LivingLogs()) log->Farewell();
}
