// The second process of the Windows file tests: appends numbered lines.
// Usage: winchild PATH TAG COUNT
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "history/append.h"
#include "toolbox/textfiles.h"

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 4) return 2;
    const platform::FilePath path(argv[1]);
    const std::optional<Text> tag = cp1251::FromWideExact(argv[2]);
    const int count = std::stoi(argv[3]);
    for (int i = 0; i < count; ++i) history::AppendLine(path, *tag + " " + std::to_string(i));
    return 0;
}
