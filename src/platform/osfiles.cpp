#include "platform/osfiles.h"

#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <cstdio>
#include <QString>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/random.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace platform {

fs::path OsPath(std::string_view path) {
#ifdef _WIN32
    return fs::path(cp1251::ToQString(path).toStdWString());
#else
    // Both separators count, as they do on Windows.
    std::string utf8 = cp1251::ToUtf8(path);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return fs::path(utf8);
#endif
}

QString QtPath(std::string_view path) {
    return QFile::decodeName(QByteArray::fromStdString(OsPath(path).string()));
}

namespace {

std::optional<Text> NameInCp1251(const fs::path& name) {
#ifdef _WIN32
    const QString q = QString::fromStdWString(name.wstring());
#else
    const std::string native = name.string();
    const QString q = QFile::decodeName(QByteArray::fromStdString(native));
    if (QFile::encodeName(q).toStdString() != native) return std::nullopt;  // not valid UTF-8
#endif
    Text text = cp1251::FromQString(q);
    if (cp1251::ToQString(text) != q) return std::nullopt;  // Windows-1251 cannot spell it
    return text;
}

#ifdef _WIN32
std::uint32_t AttributesOf(const fs::directory_entry& entry) {
    const DWORD attrs = GetFileAttributesW(entry.path().c_str());
    return attrs == INVALID_FILE_ATTRIBUTES ? kAttrReparsePoint : attrs;
}
#else
std::uint32_t AttributesOf(const fs::directory_entry& entry, const Text& name) {
    std::error_code ec;
    const fs::file_status st = fs::status(entry.path(), ec);  // follows links
    if (ec || st.type() == fs::file_type::not_found) return kAttrReparsePoint;  // a dangling link
    const std::uint32_t hidden = !name.empty() && name[0] == '.' ? kAttrHidden : 0;
    if (st.type() == fs::file_type::directory) return kAttrDirectory | hidden;
    if (st.type() != fs::file_type::regular) return kAttrDevice;
    const std::uint32_t readOnly = ::access(entry.path().c_str(), W_OK) == 0 ? 0 : kAttrReadOnly;
    return kAttrArchive | readOnly | hidden;
}
#endif

}  // namespace

std::optional<std::vector<FolderEntry>> ListFolder(std::string_view folder) {
    std::error_code ec;
    const fs::path where = folder.empty() ? fs::path(".") : OsPath(folder);
    fs::directory_iterator it(where, ec);
    if (ec) return std::nullopt;
    std::vector<FolderEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::nullopt;
        std::optional<Text> name = NameInCp1251(it->path().filename());
        if (!name) continue;
#ifdef _WIN32
        entries.push_back({*name, AttributesOf(*it)});
#else
        entries.push_back({*name, AttributesOf(*it, *name)});
#endif
    }
    return entries;
}

bool SetCurrentFolder(std::string_view folder) {
    std::error_code ec;
    fs::current_path(OsPath(folder), ec);
    return !ec;
}

Text CurrentFolder() {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (ec) return {};
    return NameInCp1251(here).value_or(Text{});
}

Text ProgramFile() {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    return NameInCp1251(fs::path(std::wstring(buffer, n))).value_or(Text{});
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return NameInCp1251(exe).value_or(Text{});
#endif
}

bool EntryExists(std::string_view path) {
    std::error_code ec;
    return fs::symlink_status(OsPath(path), ec).type() != fs::file_type::not_found && !ec;
}

Text ResolveLinks(std::string_view path) {
    std::error_code ec;
    const fs::path os = OsPath(path);
    if (!fs::is_symlink(fs::symlink_status(os, ec))) return Text(path);
    const fs::path target = fs::canonical(os, ec);
    if (ec) return Text(path);
    return NameInCp1251(target).value_or(Text(path));
}

bool ReadFileBlocks(std::string_view path, const std::function<void(std::string_view)>& block) {
#ifdef _WIN32
    std::FILE* f = _wfsopen(OsPath(path).c_str(), L"rb", _SH_DENYNO);
#else
    std::FILE* f = std::fopen(OsPath(path).c_str(), "rb");
#endif
    if (!f) return false;
    std::vector<char> buffer(kReadBlock);
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
        if (n == 0) break;
        block(std::string_view(buffer.data(), n));
    }
    std::fclose(f);
    return true;
}

std::size_t FileSizeHint(std::string_view path) {
    std::error_code ec;
    const auto size = fs::file_size(OsPath(path), ec);
    return ec ? 0 : static_cast<std::size_t>(size);
}

bool ReplaceFileContent(std::string_view path, std::string_view bytes) {
    QSaveFile file(QtPath(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    for (std::size_t at = 0; at < bytes.size(); at += kReadBlock) {
        const std::size_t n = std::min(kReadBlock, bytes.size() - at);
        if (file.write(bytes.data() + at, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

bool CreateEmptyFile(std::string_view path) {
    if (EntryExists(path)) return false;
    QFile file(QtPath(path));
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

#ifdef _WIN32
struct FileLock::Impl {
    explicit Impl(std::string_view path) : lock(QtPath(Text(path) + ".lock")) {}
    bool Acquire(int timeoutMs) { return lock.tryLock(std::chrono::milliseconds(timeoutMs)); }
    QLockFile lock;
};
#else
// flock() on a file beside the data file. The kernel lets go of it when a
// process dies, so a killed program never leaves a stale lock behind.
struct FileLock::Impl {
    explicit Impl(std::string_view path) : name(OsPath(Text(path) + ".lock")) {}
    ~Impl() {
        if (fd < 0) return;
        ::unlink(name.c_str());  // while still holding it: nobody can get a removed file's lock
        ::close(fd);
    }
    bool Acquire(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) return false;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                // The holder before us may have removed the file we locked.
                struct stat held {}, now {};
                if (::fstat(fd, &held) == 0 && ::stat(name.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
                    held.st_dev == now.st_dev)
                    return true;
            }
            ::close(fd);
            fd = -1;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            SleepMs(1);
        }
    }
    fs::path name;
    int fd = -1;
};
#endif

FileLock::FileLock(std::string_view path) : impl_(std::make_unique<Impl>(path)) {}

FileLock::~FileLock() = default;

bool FileLock::Acquire(int timeoutMs) { return impl_->Acquire(timeoutMs); }

bool RetryFileCall(const std::function<bool()>& attempt) {
    for (int i = 0; i < kFileAttempts; ++i) {
        if (attempt()) return true;
        SleepMs(ProgramRandom().Below(10));
    }
    return false;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetFailCriticalErrors() {
#ifdef _WIN32
    SetErrorMode(SEM_FAILCRITICALERRORS);
#endif
}

}  // namespace platform
