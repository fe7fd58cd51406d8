// What reading the settings costs at start, for the largest files it reads
// (64 MiB): the peak memory and the time of SettingsStore::Load, each run in
// a process of its own so that its peak is its own, beside the same file
// read as a line list (LoadLines), which holds a string for every line.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "files/textfiles.h"
#include "keeping/settingsstore.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

struct Run {
    double ms = 0;
    double peakMb = 0;  // resident, the whole process
    bool ok = false;
};

// The work in a child of its own; its time, and the child's peak as the
// system counted it.
Run InChild(const std::function<bool()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(work() ? 0 : 1);
    const auto start = Steady::now();
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Run run;
    run.ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    const fs::path settings = folder / platform::OsName("Программа.ini"_w);
    const std::size_t size = platform::kMaxWholeFile;
    const struct {
        const char* name;
        std::function<std::string()> bytes;
    } files[] = {
        {"4 lines",
         [] { return Text("[Настройки пользователя программы]\r\nCount=6\r\nminSek=300\r\ninterv=300\r\n"_w); }},
        {"64 MiB of LF", [&] { return std::string(size, '\n'); }},
        {"64 MiB of CR LF",
         [&] {
             std::string s;
             s.reserve(size);
             while (s.size() < size) s += "\r\n";
             return s;
         }},
        {"one 64 MiB value", [&] { return "Count=" + std::string(size - 8, '7') + "\r\n"; }},
    };
    std::printf("| settings file | start's read: peak MB | ms | as a line list: peak MB | ms |\n");
    std::printf("|---|---|---|---|---|\n");
    const Run idle = InChild([] { return true; });
    std::printf("| (none: the process alone) | %.0f | | | |\n", idle.peakMb);
    for (const auto& f : files) {
        // Made afresh for each run and gone before it, so that no child
        // starts with the bytes already in its memory.
        const auto put = [&] { std::ofstream(settings, std::ios::binary | std::ios::trunc) << f.bytes(); };
        put();
        const Run load = InChild([&] {
            HistoryLog none{FilePath()};
            SettingsStore store(none);
            store.Load(folder);
            return true;
        });
        put();
        const Run list = InChild([&] {
            LineList lines;
            return LoadLines(lines, settings);
        });
        const auto cell = [](const Run& r, char* out, std::size_t n) {
            if (r.ok)
                std::snprintf(out, n, "%.0f | %.0f", r.peakMb, r.ms);
            else
                std::snprintf(out, n, "failed | %.0f", r.ms);
        };
        char a[64], b[64];
        cell(load, a, sizeof a);
        cell(list, b, sizeof b);
        std::printf("| %s | %s | %s |\n", f.name, a, b);
    }
}
