// A second process for the file tests: saves or appends in a loop so that
// the tests can kill it half-way or run two of it side by side, holds a
// folder's lock, does one file call as an ordinary user or under a file
// size limit, or starts as the game does, with little memory or as a copy
// that another one overtakes. "nobody" before the mode drops root first, as
// a player's program never has it.
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "files/textfiles.h"
#include "history/append.h"
#include "keeping/filesplace.h"
#include "keeping/settingsstore.h"
#include "qt/stopsignals.h"
#include "system/random.h"
#include "text/letters.h"

namespace {

// The k-th version of the growing file: lines 1 to k, each long enough
// that a save takes a while.
LineList Version(int k, std::size_t width = 2000) {
    LineList lines;
    for (int i = 1; i <= k; ++i) lines.push_back(std::to_string(i) + ":" + std::string(width, 'x'));
    return lines;
}

void BecomeNobody() {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(3);
}

// Every write past the limit fails, as on a full disk. The process reports
// it as the program does, by ReportFileErrorsAsFailures.
void LimitFileSize(const char* bytes) {
    const auto n = static_cast<rlim_t>(std::strtoull(bytes, nullptr, 10));
    const rlimit limit{n, n};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Leaves the process only so many MiB of address space beyond what it
// already has mapped, so that a start which needs more ends with bad_alloc.
void LimitAddressSpace(const char* mib) {
    unsigned long long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto bytes = static_cast<rlim_t>(pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) +
                                           (std::strtoull(mib, nullptr, 10) << 20));
    const rlimit limit{bytes, bytes};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) std::exit(6);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "nobody") {
        BecomeNobody();
        args.erase(args.begin());
    }
    if (args.size() < 2) return 2;
    Randomize();
    platform::ReportFileErrorsAsFailures();
    const std::string& mode = args[0];
    const FilePath path = args[1];

    if (mode == "grow") {  // saves versions 1, 2, 3 ... until killed
        // Each saved version's number goes to stdout as soon as the save has
        // answered, so that the test knows what the file holds at the least.
        for (int k = 1;; ++k) {
            if (!SaveLines(Version(k), path)) return 1;
            const std::string saved = std::to_string(k) + "\n";
            if (::write(STDOUT_FILENO, saved.data(), saved.size()) != static_cast<ssize_t>(saved.size())) return 5;
        }
    }
    if (mode == "append" && args.size() == 4) {
        const int count = std::atoi(args[3].c_str());
        // Copies at full speed can keep one another from the turn for a
        // while (a lock is no queue); what is asked here is that no line is
        // lost, so each waits as long as it takes, as the game's queue does.
        for (int i = 0; i < count; ++i) history::AppendLineUnlessBusy(path, args[2] + " " + std::to_string(i), -1);
        return 0;
    }
    if (mode == "save") {  // [limit lines width]: exit 1 when the save answers true
        if (args.size() == 5) LimitFileSize(args[2].c_str());
        const int lines = args.size() == 5 ? std::atoi(args[3].c_str()) : 1;
        const auto width = args.size() == 5 ? std::strtoull(args[4].c_str(), nullptr, 10) : 3;
        return SaveLines(args.size() == 5 ? Version(lines, width) : LineList{"new"}, path) ? 1 : 0;
    }
    if (mode == "append-one") {  // [limit]
        if (args.size() == 3) LimitFileSize(args[2].c_str());
        history::AppendLine(path, "new");
        return 0;
    }
    if (mode == "copy" && args.size() == 3) {  // a copy of the file under a new name; 0 when made
        return CopyToNewFile(path, args[2]) ? 0 : 1;
    }
    if (mode == "replace-status") {  // 10 done, 11 busy, 12 failed
        return 10 + static_cast<int>(platform::ReplaceFileContent(path, "new\r\n"));
    }
    if (mode == "hold-lock" && args.size() == 4) {  // holds the folder's lock, says so, then waits
        platform::FolderLock lock(path);
        if (lock.Acquire(-1) != platform::FolderLock::State::Held) return 4;
        std::ofstream(args[2]) << "held";
        // A number of milliseconds, or a file whose coming ends the wait. A
        // test that fails before it makes the file leaves this copy waiting:
        // it gives up after a minute, so that nothing outlives the test run.
        if (std::isdigit(static_cast<unsigned char>(args[3][0]))) {
            platform::SleepMs(std::atoi(args[3].c_str()));
            return 0;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!platform::EntryExists(args[3])) {
            if (std::chrono::steady_clock::now() > deadline) return 5;
            platform::SleepMs(5);
        }
        return 0;
    }
    if (mode == "start-here") {  // starts as the program does and logs a line where it keeps its files
        QCoreApplication app(argc, argv);
        const FilesPlace place = ChooseFilesPlace();
        HistoryLog history(place);
        SettingsStore store(history);
        store.Load(place);
        history.Add("here");
        return 0;
    }
    if (mode == "start" && args.size() <= 3) {  // [MiB] the square count a start in the folder plays, as exit code
        QCoreApplication app(argc, argv);
        HistoryLog history(FilesPlace{path, {}, {}});
        SettingsStore store(history);
        if (args.size() == 3) LimitAddressSpace(args[2].c_str());
        store.Load(path);
        return store.Values.SquareCount;
    }
    if (mode == "start-save" && args.size() == 3) {  // a start, then the count saved, as exit code (no history)
        QCoreApplication app(argc, argv);
        HistoryLog none{FilePath()};
        SettingsStore store(none);
        store.Load(path);
        store.Apply({args[2], "300", "300"});
        return store.Values.SquareCount;
    }
    if (mode == "start-overtaken" && args.size() == 4) {
        // A start that, once it has read the file, says so and waits for a
        // file to come before it goes on to write it: another copy's save
        // comes in between. The square count it plays, as exit code.
        QCoreApplication app(argc, argv);
        HistoryLog history(FilesPlace{path, {}, {}});
        SettingsStore store(history);
        bool waited = false;
        store.BeforeSaving = [&] {
            if (std::exchange(waited, true)) return;
            std::ofstream(args[2]) << "read";
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!platform::EntryExists(args[3]) && std::chrono::steady_clock::now() < deadline) platform::SleepMs(5);
        };
        store.Load(path);
        return store.Values.SquareCount;
    }
    if (mode == "choose" && args.size() == 3) {  // 20 beside the program, 21 the user's folder, 22 neither
        QCoreApplication app(argc, argv);
        const FilesPlace place = ChooseFilesPlace(path, args[2], false);
        if (!place.Kept()) return 22;
        return place.folder == path ? 20 : 21;
    }
    if (mode == "play-count" && args.size() == 3) {  // the square count this start plays, as exit code
        QCoreApplication app(argc, argv);
        const FilesPlace place = ChooseFilesPlace(path, args[2], false);
        HistoryLog history(place);
        SettingsStore store(history);
        store.Load(place);
        return store.Values.SquareCount;
    }
    if (mode == "queue-then-run" && args.size() == 3) {
        // A line that must wait for the folder's turn, then the event loop
        // as the program runs it, until a stop signal; "exit" instead ends
        // the program at once by exit(1), as Qt does when the display goes.
        QCoreApplication app(argc, argv);
        platform::QuitOnStopSignals();
        HistoryLog log(path);
        log.Add("waited");
        std::ofstream(path.string() + ".queued") << log.Waiting();
        if (args[2] == "exit") std::exit(1);
        return QCoreApplication::exec();
    }
    return 2;
}
