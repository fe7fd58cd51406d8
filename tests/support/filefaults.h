// What the world does to the player's files, for the file tests that run
// filechild: a full disk, a folder the player may not add to, another copy
// of the program holding the folder's turn; and the files they start from.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/filefixture.h"

inline constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

// A history of about 5 KB, as a few dozen games leave it.
inline std::string HistoryOf(std::size_t bytes) {
    std::string h;
    while (h.size() < bytes) h += Text("   Победа!\r\n"_w);
    return h;
}

inline const std::string kSettings69("[Настройки пользователя программы]\r\nCount=6\r\nminSek=300\r\ninterv=300\r\n"_w);

// A real file system that is full (tmpfs, 256 KiB), at Root()/disk.
class FullDisk : public TextFiles {
protected:
    void SetUp() override {
        TextFiles::SetUp();
        fs::create_directory(Os("disk"));
        if (::mount("tmpfs", Os("disk").c_str(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(Os("disk").c_str(), MNT_DETACH);
        TextFiles::TearDown();
    }
    // Takes every free byte of the disk but the given number (whole pages).
    void Fill(std::uintmax_t leave = 0) const {
        std::ofstream filler(Os("disk\\filler"), std::ios::binary);
        const std::string block(4096, 'z');
        while (filler.write(block.data(), block.size())) filler.flush();
        filler.close();
        // What a block-sized write leaves free, byte by byte.
        std::FILE* f = std::fopen(Os("disk\\filler").c_str(), "ab");
        std::setvbuf(f, nullptr, _IONBF, 0);
        while (std::fputc('z', f) != EOF) {}
        std::fclose(f);
        if (leave > 0) fs::resize_file(Os("disk\\filler"), fs::file_size(Os("disk\\filler")) - leave);
    }
    bool mounted_ = false;
};

// A folder the player may not add to, with a file the player may write
// (ro\f.txt).
class ReadOnlyFolder : public TextFiles {
protected:
    void SetUp() override {
        TextFiles::SetUp();
        fs::create_directory(Os("ro"));
        Write("ro\\f.txt", "old\r\n");
        fs::permissions(Os("ro\\f.txt"), fs::perms::all);
        fs::permissions(Os("ro"), kReadOnlyFolder);
    }
    void TearDown() override {
        fs::permissions(Os("ro"), fs::perms::all);
        TextFiles::TearDown();
    }
};

// Another copy of the program at the same files: filechild holding the
// folder's turn.
class OtherCopy : public TextFiles {
protected:
    // Starts a copy that holds the folder's turn for the given time.
    void HoldFolder(int ms) { HoldFolder(std::to_string(ms)); }
    // Or until a file of the given path appears.
    void HoldFolder(const std::string& until) {
        fs::create_directory(Os("copy"));
        holder_ = ::fork();
        if (holder_ == 0) {
            const std::string marker = Os("held").string(), hold = until, folder = Root().string();
            ::execl(FILECHILD_PATH, FILECHILD_PATH, "hold-lock", folder.c_str(), marker.c_str(), hold.c_str(), nullptr);
            ::_exit(127);
        }
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(Os("held")); })) << "the other copy never took the folder";
        fs::remove(Os("held"));
    }
    int WaitHolder() { return WaitChild(holder_); }
    pid_t holder_ = -1;
};
