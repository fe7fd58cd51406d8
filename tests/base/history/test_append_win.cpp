// The history's appends on Windows, by copies of the game in processes of
// their own (run under Wine where Windows is not at hand).
#include <windows.h>

#include "support/appenders.h"
#include "support/folderfixture.h"

namespace {

// A copy of the game in a process of its own, appending through winchild.
WaitForChild StartWinchild(const fs::path& file, const std::string& tag, int count) {
    std::wstring command = L"\"" + fs::path(WINCHILD_PATH).wstring() + L"\" \"" + file.wstring() + L"\" " +
                           std::wstring(tag.begin(), tag.end()) + L" " + std::to_wstring(count);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return [] { return -1; };
    CloseHandle(pi.hThread);
    return [process = pi.hProcess] {
        DWORD code = 1;
        const bool ended = WaitForSingleObject(process, 120000) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
        CloseHandle(process);
        return ended ? static_cast<int>(code) : -1;
    };
}

// The folder's lock file keeps two copies of the game from losing each
// other's lines: every line is there, each copy's in order.
TEST_F(TextFiles, TwoProcessesAppendingLoseNoLine) {
    AppendSideBySide(P("История.txt"_w), {"A", "B"}, 200, StartWinchild);
}

}  // namespace
