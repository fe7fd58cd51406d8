// What the file layer's portable part and each system's part share. The
// reading, appending, replacing and copying are written once, in
// osfiles.cpp, over the building blocks declared here; each system defines
// them in its own file (osfiles_linux.cpp, osfiles_win.cpp): opening a file,
// one read or write, a size, a sync, and the work file that is written
// beside a target and takes its name only when it is whole.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "files/osfiles.h"

namespace platform::detail {

// An empty folder is the current one.
inline FilePath OrCurrent(const FilePath& folder) { return folder.empty() ? FilePath(".") : folder; }

// Twelve letters and digits from the system's unpredictable source: the
// tail of a work file's name, so that nobody can know the name beforehand
// and put something in its way.
std::string UnguessableTail();

// The whole attribute set of a folder's entry, as the system has it or as
// the nearest Windows entry would have it.
std::uint32_t AttributesOf(const std::filesystem::directory_entry& entry, const Text& name);

// ---- Work names ------------------------------------------------------------
//
// Every file a save or a copy writes before it takes the target's name is
// ".name.new<process>-<random>", so that what a killed process left can be
// told from what a living one is still writing, and so that nobody can know
// the name beforehand and put something in its way.

std::uint32_t CurrentProcess();
// True only when the system says no such process runs: a process that
// still runs, or one we may not ask about, is alive.
bool ProcessGone(std::uint32_t process);

// ".name.new", for the target's name (no folder in it).
FilePath WorkNamePrefix(const FilePath& name);
// A fresh work name for the target's name.
FilePath WorkName(const FilePath& name);

// How often a fresh work name is tried when one is taken: with names nobody
// can guess, a second try is already a rarity.
inline constexpr int kWorkNameTries = 100;

// What became of one try at a work name.
enum class Claim { Made, Taken, Refused };

// Tries fresh work names for the target's name until `claim` makes a file
// under one; the name tried last goes to `name`, which is left empty when
// none was made. Whatever the system said of the last try is still to be
// asked afterwards (errno, GetLastError).
template <class MakeUnder>
bool ClaimWorkName(const FilePath& target, FilePath& name, MakeUnder claim) {
    for (int i = 0; i < kWorkNameTries; ++i) {
        name = WorkName(target);
        const Claim c = claim(name);
        if (c == Claim::Made) return true;
        if (c == Claim::Refused) break;
    }
    name.clear();
    return false;
}

// ---- Each system's building blocks -----------------------------------------

// An open file or folder: a descriptor on POSIX, a HANDLE on Windows; both
// spell "none" as -1. Closed when it goes; Close closes it at once, so that
// a failure to close can be seen.
class File {
public:
    using Native = std::intptr_t;
    static constexpr Native kNone = -1;

    File() = default;
    explicit File(Native native, std::uint64_t size = 0) : native_(native), size_(size) {}
    File(File&& other) noexcept : native_(std::exchange(other.native_, kNone)), size_(other.size_) {}
    File& operator=(File&& other) noexcept {
        std::swap(native_, other.native_);
        std::swap(size_, other.size_);
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    Native native() const { return native_; }
    bool Valid() const { return native_ != kNone; }

    // What a file is opened for. Readers share it with everybody, a save
    // renaming over it included; an append lets others read it; an in-place
    // rewrite only lets them read it.
    enum class Use { Read, Append, Rewrite };
    // Opens the existing regular file at the path; a folder, a pipe or a
    // device under the name is no file (Failed).
    FileStatus Open(const FilePath& path, Use use);
    // The file's size when it was opened.
    std::uint64_t Size() const { return size_; }

    // One read or write of at most `size` bytes at the offset: how many
    // bytes it took (none from a read at the end), or why it failed. An
    // interrupted call is made again.
    struct Moved {
        FileStatus status;
        std::size_t bytes;
    };
    Moved ReadAt(char* to, std::size_t size, std::uint64_t offset) const;
    Moved WriteAt(const char* from, std::size_t size, std::uint64_t offset) const;

    // Makes room for the bytes from `from` on, so that a full disk shows
    // before anything is written. The file keeps its size: what a kill
    // leaves is never a tail of zeros that no write filled.
    FileStatus Reserve(std::uint64_t from, std::uint64_t length) const;
    FileStatus SetSize(std::uint64_t size) const;
    // Every byte on the disk.
    FileStatus Sync() const;
    FileStatus Close();

private:
    Native native_ = kNone;
    std::uint64_t size_ = 0;
};

// How a step of a save ended, and whether the folder refused it (would not
// take a new file, or would not let a rename replace the file) where the
// file itself may still be ours to write in place. Refused is Failed.
struct Step {
    FileStatus status;
    bool refused = false;
};

// A file to be written whole: where it goes, what stands there now, and the
// work file written beside it, which gets the target's name only when every
// byte is on the disk. A work file that has not got it is removed when the
// target goes.
class Target {
public:
    Target();
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // Finds the target's folder and what stands under its name; Failed when
    // the path names no file in a folder.
    FileStatus Find(const FilePath& path);
    // Something stands under the target's name.
    bool Exists() const;
    // Done when nothing stands there or a regular file we may write does.
    FileStatus Replaceable() const;
    // The file standing there, opened to be rewritten in place.
    FileStatus OpenInPlace(File& file) const;

    // A new file beside the target: nameless where the system has such
    // files, else under a work name.
    Step MakeWorkFile();
    const File& Work() const;
    // Closes the work file and puts it under the target's name, in place of
    // whatever stands there, in one step; the folder is synced after, so
    // that the new name outlives a power cut (where the folder cannot be
    // synced, the rename stands as made).
    Step ReplaceTarget();
    // Closes the work file and puts it under the target's name only where
    // nothing stands: Failed when something does. Synced as ReplaceTarget.
    FileStatus PutUnderNewName();
    // Closes the work file and removes it.
    void DiscardWorkFile();

    // The target's name in its folder, the names beside it, and the removal
    // of one of them, a regular file only: for sweeping what killed saves
    // left.
    FilePath Name() const;
    void ForEachNameBeside(const std::function<void(const FilePath&)>& name) const;
    void RemoveBeside(const FilePath& name) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// ---- The folder lock --------------------------------------------------------

// The folder lock's wait, the same on every system: tries now, then again
// after pauses that grow to 8 ms, until the lock is held, another answer
// than "held by another" comes, or the time is up (never when negative).
template <class Lock>
FolderLock::State WaitForLock(Lock& lock, int waitMs) {
    if (!lock.Usable()) return FolderLock::State::Unavailable;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    int pause = 1;
    for (;;) {
        if (lock.TryLock()) {
            lock.held = true;
            return FolderLock::State::Held;
        }
        if (!lock.Contended()) return FolderLock::State::Unavailable;
        if (waitMs >= 0 && std::chrono::steady_clock::now() >= deadline) return FolderLock::State::Busy;
        SleepMs(pause);
        pause = std::min(pause * 2, 8);
    }
}

}  // namespace platform::detail
