#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "files/datafolder.h"

namespace platform {

namespace {

// A variable's value, byte for byte, when it names an absolute folder.
std::optional<FilePath> AbsoluteFolderIn(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || !*value) return std::nullopt;
    FilePath folder(value);
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

FilePath HomeFolder() {
    if (std::optional<FilePath> home = AbsoluteFolderIn("HOME")) return *home;
    // No HOME (a service, a cleared environment): the user database knows.
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    FilePath home(found->pw_dir);
    return home.is_absolute() ? home : FilePath();
}

}  // namespace

FilePath UserDataFolder() {
    if (std::optional<FilePath> data = AbsoluteFolderIn("XDG_DATA_HOME")) return *data / "kvadriks";
    const FilePath home = HomeFolder();
    if (home.empty()) return {};
    return home / ".local" / "share" / "kvadriks";
}

}  // namespace platform
