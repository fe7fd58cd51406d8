// What a player waits for when the files cannot be written as usual: the
// settings' "OK" (a save and a history line) in a folder the player may not
// add to, with files that may or may not be written. Run as root, it drops
// to the user nobody once its folders are made, as a player's program runs.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "files/textfiles.h"
#include "history/append.h"
#include "history/lines.h"
#include "system/random.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

double MedianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One "OK": the settings file saved, then a line added to the history.
double SettingsOkMs(const fs::path& folder) {
    const LineList settings = {"[Settings]", "Count=6", "minSek=300", "interv=300"};
    const auto start = Steady::now();
    SaveLines(settings, folder / platform::OsName("Программа.ini"_w));
    history::AppendLine(folder / platform::OsName("История.txt"_w), history::SettingsLine(6, 300, 300));
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

}  // namespace

int main() {
    Randomize();
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString());
    fs::permissions(root, fs::perms::all);
    struct Case {
        const char* name;
        fs::perms files;
    } cases[] = {{"read-only folder, read-only files", fs::perms::owner_read | fs::perms::others_read},
                 {"read-only folder, writable files", fs::perms::all}};
    for (const Case& c : cases) {
        const fs::path folder = root / c.name;
        fs::create_directory(folder);
        for (const char* name : {"Программа.ini", "История.txt"}) {
            const fs::path file = folder / fs::path(name);
            std::ofstream(file) << "old\r\n";
            fs::permissions(file, c.files);
        }
        fs::permissions(
            folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    std::fflush(stdout);
    const pid_t player = ::fork();
    if (player == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
        std::printf("%-36s %10s %10s\n", "settings OK", "median ms", "max ms");
        for (const Case& c : cases) {
            std::vector<double> runs;
            for (int i = 0; i < 21; ++i) runs.push_back(SettingsOkMs(root / c.name));
            std::printf("%-36s %10.2f %10.2f\n", c.name, MedianMs(runs), *std::max_element(runs.begin(), runs.end()));
        }
        std::fflush(stdout);
        ::_exit(0);
    }
    ::waitpid(player, nullptr, 0);
    for (const Case& c : cases) fs::permissions(root / c.name, fs::perms::all);
    return 0;
}
