// Everything the file layer needs from the operating system. Paths are the
// system's own (std::filesystem::path): a folder the system hands us keeps
// every character it has, and only the program's own file names are
// Windows-1251 text, turned into the system's form at the edge.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "text/cp1251.h"

namespace platform {

using FilePath = std::filesystem::path;

// Windows file attribute bits, as the file search reports them.
inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrHidden = 0x02;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;
inline constexpr std::uint32_t kAttrDevice = 0x40;
inline constexpr std::uint32_t kAttrReparsePoint = 0x400;

// A path spelled the program's way (Windows-1251, "\" or "/" between its
// parts) in the system's form.
FilePath OsPath(std::string_view path);
// One Windows-1251 name, with no separator in it, in the system's form.
FilePath OsName(std::string_view name);
// The name in Windows-1251, when Windows-1251 can spell it.
std::optional<Text> NameInCp1251(const FilePath& name);

// How a file call ended. Busy is what may clear by itself in a moment
// (another program holds the file, an interrupted call) and is worth trying
// again; Failed will not clear by waiting (no permission, a read-only file
// system, a missing folder, a full disk, a file too large).
enum class FileStatus { Done, Busy, Failed };

struct FolderEntry {
    Text name;                 // Windows-1251
    FilePath native;           // the same name as the system spells it
    std::uint32_t attributes;  // the whole attribute set
};

// The entries of a folder (an empty path is the current one), with "." and
// ".." left out. On systems without attributes each entry gets the value the
// nearest Windows entry would have: a regular file is archive, plus
// read-only when we may not write it, plus hidden when its name starts with
// "."; a folder is a directory; anything else is a device. A symbolic link
// is what it points to. Names that Windows-1251 cannot spell are skipped.
// Empty when the folder cannot be read.
std::optional<std::vector<FolderEntry>> ListFolder(const FilePath& folder);

bool SetCurrentFolder(const FilePath& folder);

// The folder a path stands in: its parent, or the current folder for a bare
// name, which is where the system itself looks for it. The program's own
// paths always name their folder.
FilePath FolderOf(const FilePath& path);

// The full path of the running program file; empty when the system cannot
// name it (on Linux a folder deeper than the system's longest path).
FilePath ProgramFile();

// Makes the folder and every folder above it that is missing; true when the
// folder is there afterwards. On POSIX only trusted links are followed on the
// way (see ResolveLinks), so no folder is made behind somebody else's link,
// and every folder made is the player's alone (0700, whatever the umask), as
// the player's data folder should be.
bool MakeFolders(const FilePath& folder);

// True when anything at all stands under the path, a dangling link included.
bool EntryExists(const FilePath& path);

// The path a link points to, when the path is a link; else the path itself.
// Writing through it keeps the link a link. On POSIX only links that the
// player may trust are followed: the player's own, and root's in a folder of
// root's. A link anybody else made, on the path or at its end, is never
// followed, here or by any call below that opens a file: such a file counts
// as one that cannot be read or written, so nobody can make the game read
// or write a file through a link of theirs.
FilePath ResolveLinks(const FilePath& path);

// Whose the entry under the path is, as far as the game may use it. On POSIX
// an entry is the player's when he (the effective user) owns it, or when
// root owns both it and the folder it stands in (the system's own files); a
// link counts as what it points to, and only when it may be followed (see
// ResolveLinks). A regular file with a second name, standing in a folder
// that anybody but the player or root may add names to, is no file of the
// player's either: where the system lets anybody link any file
// (fs.protected_hardlinks=0), it may be another user's second name for a
// file of the player's elsewhere. What is not the player's is never written
// through (every call below that opens a file to write, or replaces one,
// fails on it), and the text files' lookup passes it over. On Windows every
// entry is the player's (see osfiles_win.cpp).
enum class Ownership { Players, Strangers, HardLink };
Ownership OwnershipOf(const FilePath& path);

// The file's size in bytes, or nothing when it cannot be asked.
std::optional<std::uint64_t> FileSize(const FilePath& path);

// The largest file the program reads or rewrites as a whole. Far beyond any
// history a player will ever write, small enough to hold in memory twice.
inline constexpr std::uint64_t kMaxWholeFile = 64ull << 20;

// Opens an existing file for reading (shared with everybody) and hands its
// content over in blocks of at most kReadBlock bytes until the end. Failed
// when a read fails or the file holds more than kMaxWholeFile bytes.
inline constexpr std::size_t kReadBlock = 61440;
FileStatus ReadFileBlocks(const FilePath& path, const std::function<void(std::string_view)>& block);

// The same for a file of any size, as far as the size it had when it was
// opened (lines added meanwhile are for the next reading). Nothing is
// locked, and no more than one block is held at a time.
FileStatus StreamFileBlocks(const FilePath& path, const std::function<void(std::string_view)>& block);

// The file's last byte, or nothing for an empty or unreadable file.
std::optional<char> LastByte(const FilePath& path);

// Whether a replace may rewrite the file itself where the folder takes no
// new file beside it.
enum class InPlace { Allowed, Never };

// Puts the bytes in place of the file's content. Where a new file can be made
// beside it, the bytes go there and are renamed over the file, and the
// folder is synced, so the file is at every moment its old or its new
// content, whole, also after a power cut. Where the folder cannot take a new
// file but the file itself can be written, it is rewritten in place unless
// that is refused (Failed then): its new size reserved first, so that a full
// disk leaves the old content as it was, and the new bytes written in one
// go, with line breaks over what is left of the old ones until the file is
// cut to its new size. A kill in the middle can still leave part of the old
// content behind the new where the new bytes take more than one page: fine
// for a small file that is read again and rebuilt, never for a history.
// Every write is checked.
FileStatus ReplaceFileContent(const FilePath& path, std::string_view bytes, InPlace inPlace = InPlace::Allowed);

// Puts a copy of one file under a name where nothing stands yet, streamed
// in blocks whatever its size. The copy is whole or not there at all: it is
// written under no name (or a hidden one) and gets its own name only when
// every byte is on the disk. Never replaces anything: Failed when something
// already stands under the name.
FileStatus CopyToNewFile(const FilePath& from, const FilePath& to);

// Adds the bytes at the end of the file, in place, their room reserved
// first without the file growing, so that a kill leaves the file as it was
// or with a part of the bytes at its end, never with a gap of zeros; on
// failure the file is cut back to its old length.
FileStatus AppendToFile(const FilePath& path, std::string_view bytes);

// Creates an empty file if nothing stands under the path. One attempt.
//
// Every file the program makes (this one, a save's new file where none
// stood, a copy) is, on POSIX, the player's alone (0600) in a folder that is
// his alone (no access for group or others: the data folder is made so),
// whatever the umask; elsewhere it gets what the umask leaves of 0666, so
// that a folder shared on purpose stays shared. A file that is replaced keeps
// the mode it had.
bool CreateEmptyFile(const FilePath& path);

// True when a new file can be made in the folder, asked the way a save makes
// its new file (nameless where the system allows, else made and removed).
bool FolderTakesNewFiles(const FilePath& folder);
// True when the file exists and may be opened for writing.
bool FileWritable(const FilePath& path);
// True when the file exists and may be opened for reading.
bool FileReadable(const FilePath& path);

// Serialises the read-modify-write of the files in one folder between
// processes; the system lets go of it when a process dies. Where the system
// can lock the folder itself (POSIX) it keeps no file of its own, so nothing
// can stand in its way and nothing is left behind. Windows cannot lock a
// folder: a hidden ".kvadriks.lock" beside the files is locked instead, and
// stays there, empty, between games.
class FolderLock {
public:
    explicit FolderLock(const FilePath& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class State { Held, Busy, Unavailable };
    // Waits up to the given time (forever when negative). Busy: another
    // process still holds it. Unavailable: the folder cannot be locked here;
    // the caller goes on without.
    State Acquire(int waitMs);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Tries a file call up to 300 times while it answers Busy, with a random
// pause of 0 to 9 ms after each such answer, the last one too. Done and
// Failed end it at once.
FileStatus RetryFileCall(const std::function<FileStatus()>& attempt);
inline constexpr int kFileAttempts = 300;

void SleepMs(int ms);

// Asks the system to report a file error as a failed call instead of acting
// on its own: on Windows no box for a drive that is not ready, on POSIX no
// end of the program when a file would outgrow the size limit (SIGXFSZ);
// the write fails with EFBIG instead, which does not clear by waiting.
void ReportFileErrorsAsFailures();

}  // namespace platform
