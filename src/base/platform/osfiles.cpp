// The file layer's portable part: folder listing, the questions the
// standard library answers alike everywhere, and the retry loop. What each
// system does itself is in osfiles_posix.cpp and osfiles_win.cpp.
#include "platform/osfiles.h"

#include <chrono>
#include <random>
#include <system_error>
#include <thread>

#include "platform/osfiles_p.h"
#include "platform/random.h"

namespace fs = std::filesystem;

namespace platform {

std::optional<std::vector<FolderEntry>> ListFolder(const FilePath& folder) {
    std::error_code ec;
    fs::directory_iterator it(detail::OrCurrent(folder), ec);
    if (ec) return std::nullopt;
    std::vector<FolderEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::nullopt;
        const FilePath native = it->path().filename();
        std::optional<Text> name = NameInCp1251(native);
        if (!name) continue;
        const std::uint32_t attributes = detail::AttributesOf(*it, *name);
        entries.push_back({std::move(*name), native, attributes});
    }
    return entries;
}

std::string detail::UnguessableTail() {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    static std::random_device device;
    std::string tail(12, '0');
    for (char& c : tail) c = kDigits[device() % 36];
    return tail;
}

FilePath FolderOf(const FilePath& path) { return detail::OrCurrent(path.parent_path()); }

bool SetCurrentFolder(const FilePath& folder) {
    std::error_code ec;
    fs::current_path(folder, ec);
    return !ec;
}

bool EntryExists(const FilePath& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

std::optional<std::uint64_t> FileSize(const FilePath& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

FileStatus RetryFileCall(const std::function<FileStatus()>& attempt) {
    for (int i = 0; i < kFileAttempts; ++i) {
        const FileStatus s = attempt();
        if (s != FileStatus::Busy) return s;
        SleepMs(ProgramRandom().Below(10));
    }
    return FileStatus::Busy;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace platform
