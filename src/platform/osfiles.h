// Everything the file layer needs from the operating system. Paths come in
// as Windows-1251 text with "\" or "/" between their parts and are turned
// into the system's own form here and nowhere else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/cp1251.h"

class QString;

namespace platform {

// Windows file attribute bits, as the file search reports them.
inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrHidden = 0x02;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;
inline constexpr std::uint32_t kAttrDevice = 0x40;
inline constexpr std::uint32_t kAttrReparsePoint = 0x400;

std::filesystem::path OsPath(std::string_view path);
QString QtPath(std::string_view path);

struct FolderEntry {
    Text name;                // Windows-1251
    std::uint32_t attributes;  // the whole attribute set
};

// The entries of a folder ("" or "." is the current one), with "." and ".."
// left out. On systems without attributes each entry gets the value the
// nearest Windows entry would have: a regular file is archive, plus
// read-only when we may not write it, plus hidden when its name starts with
// "."; a folder is a directory; anything else is a device. A symbolic link
// is what it points to. Names that Windows-1251 cannot spell are skipped.
// Empty when the folder cannot be read.
std::optional<std::vector<FolderEntry>> ListFolder(std::string_view folder);

bool SetCurrentFolder(std::string_view folder);
Text CurrentFolder();

// The full path of the running program file.
Text ProgramFile();

// True when anything at all stands under the path, a dangling link included.
bool EntryExists(std::string_view path);

// The path a link points to, when the path is a link; else the path itself.
// Writing through it keeps the link a link.
Text ResolveLinks(std::string_view path);

// Opens an existing file for reading (shared with everybody) and hands its
// content over in blocks of at most kReadBlock bytes until a read delivers
// nothing or fails. False when the file could not be opened.
inline constexpr std::size_t kReadBlock = 61440;
bool ReadFileBlocks(std::string_view path, const std::function<void(std::string_view)>& block);

// The file's size in bytes as the system reports it now, or 0.
std::size_t FileSizeHint(std::string_view path);

// Writes the bytes beside the file and renames them over it, so that the
// file is at every moment either its old or its new content, whole. False,
// with the old file untouched, when anything on the way fails.
bool ReplaceFileContent(std::string_view path, std::string_view bytes);

// Creates an empty file if nothing stands under the path. One attempt.
bool CreateEmptyFile(std::string_view path);

// A lock file beside a file that serialises its read-modify-write between
// processes; it is removed when the lock goes out of scope.
class FileLock {
public:
    explicit FileLock(std::string_view path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Waits up to the given time; false when the lock could not be had.
    bool Acquire(int timeoutMs);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Tries a file call up to 300 times, with a random pause of 0 to 9 ms after
// every failure, the last one included. True as soon as one attempt works.
bool RetryFileCall(const std::function<bool()>& attempt);
inline constexpr int kFileAttempts = 300;

void SleepMs(int ms);

// Asks the system to report a drive that is not ready as a failed call
// instead of a box of its own.
void SetFailCriticalErrors();

}  // namespace platform
