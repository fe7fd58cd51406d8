// The second process of the Windows tests.
// Usage: winchild PATH TAG COUNT   appends numbered lines to the history PATH
//        winchild hold FOLDER      takes FOLDER's turn (the lock the program's
//                                  copies share), says "held" and keeps it until
//                                  its standard input ends
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

#include "files/osfiles.h"
#include "files/textfiles.h"
#include "history/append.h"

namespace {

int Hold(const platform::FilePath& folder) {
    platform::FolderLock lock(folder);
    if (lock.Acquire(-1) != platform::FolderLock::State::Held) return 1;
    std::puts("held");
    std::fflush(stdout);
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) && read > 0) {}
    return 0;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv && argc == 3 && std::wstring(argv[1]) == L"hold") return Hold(platform::FilePath(argv[2]));
    if (!argv || argc != 4) return 2;
    const platform::FilePath path(argv[1]);
    const std::optional<Text> tag = cp1251::FromWideExact(argv[2]);
    const int count = std::stoi(argv[3]);
    // Each waits for its turn as long as it takes (see filechild).
    for (int i = 0; i < count; ++i) history::AppendLineUnlessBusy(path, *tag + " " + std::to_string(i), -1);
    return 0;
}
