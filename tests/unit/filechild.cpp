// A second process for the file tests: saves or appends in a loop so that
// the tests can kill it half-way or run two of it side by side.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/random.h"
#include "toolbox/textfiles.h"

namespace {

// The k-th version of the growing file: lines 1 to k, each long enough
// that a save takes a while.
LineList Version(int k) {
    LineList lines;
    for (int i = 1; i <= k; ++i) lines.push_back(std::to_string(i) + ":" + std::string(2000, 'x'));
    return lines;
}

void BecomeNobody() {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    Randomize();
    const std::string mode = argv[1];
    const Text path = argv[2];
    if (mode == "grow") {  // saves versions 1, 2, 3 ... until killed
        for (int k = 1;; ++k) SaveLines(Version(k), path);
    }
    if (mode == "append" && argc == 5) {
        const int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) AppendLine(path, std::string(argv[3]) + " " + std::to_string(i));
        return 0;
    }
    if (mode == "save-limited") {  // every write past 4 KiB fails, as on a full disk
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return SaveLines(Version(10), path) ? 1 : 0;
    }
    if (mode == "save-as-nobody") {
        BecomeNobody();
        return SaveLines({"new"}, path) ? 1 : 0;
    }
    if (mode == "append-as-nobody") {
        BecomeNobody();
        AppendLine(path, "new");
        return 0;
    }
    return 2;
}
