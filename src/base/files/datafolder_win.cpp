/*
 * Builds the data folder's path from the shell's answer, without checking that it exists.
 */
#include "system/win32_p.h"
// Windows headers that need <windows.h> first.
#include <knownfolders.h>
#include <shlobj.h>

#include "files/datafolder.h"

namespace platform {

FilePath UserDataFolder() {
    PWSTR local = nullptr;
    FilePath folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &local)))
        folder = FilePath(local);
    CoTaskMemFree(local);
    // A failed call leaves folder empty, hence not absolute.
    if (!folder.is_absolute()) return {};
    return folder / L"kvadriks";
}

}  // namespace platform
