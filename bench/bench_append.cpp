// AppendLine on history files of 1, 10 and 100 MB against a plain copy of
// the same file (read it whole, write it whole beside it), in one run.
#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "files/osfiles.h"
#include "files/textfiles.h"
#include "history/append.h"
#include "history/lines.h"
#include "system/random.h"

namespace {

using Steady = std::chrono::steady_clock;

double Ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void MakeHistory(const std::string& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    const Text line = history::DefeatLine(2, 315, 4, 312) + "\r\n";
    for (std::size_t n = 0; n < bytes; n += line.size()) out << line;
}

// Read it whole, write it whole to a new file; with flush, also wait until
// the new file is on the disk, as a save that survives a power cut must.
double PlainCopyMs(const std::string& from, const std::string& to, bool flush) {
    const auto start = Steady::now();
    std::ifstream in(from, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    if (flush) ::fdatasync(fd);
    ::close(fd);
    return Ms(Steady::now() - start);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    Randomize();
    QTemporaryDir dir(QDir::currentPath() + "/bench-XXXXXX");
    const std::string folder = dir.path().toStdString();
    std::printf("%-8s %14s %14s %8s %16s %8s\n", "size", "AppendLine ms", "plain copy ms", "ratio", "copy+flush ms",
                "ratio");
    for (const std::size_t mb : {1, 10, 100}) {
        const std::string history = folder + "/history.txt";
        MakeHistory(history, mb << 20);
        const int runs = mb >= 100 ? 5 : 11;
        std::vector<double> append, copy, flushed;
        for (int i = 0; i < runs; ++i) {
            copy.push_back(PlainCopyMs(history, folder + "/copy.txt", false));
            flushed.push_back(PlainCopyMs(history, folder + "/copy.txt", true));
            const auto start = Steady::now();
            history::AppendLine(history, history::VictoryLine());
            append.push_back(Ms(Steady::now() - start));
        }
        const double a = Median(append), c = Median(copy), f = Median(flushed);
        std::printf("%4zu MB  %14.1f %14.1f %7.2fx %16.1f %7.2fx\n", mb, a, c, a / c, f, a / f);
    }
}
