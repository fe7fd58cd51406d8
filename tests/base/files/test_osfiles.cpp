// The file layer's own calls, on whatever system the tests run.
#include <algorithm>
#include <thread>

#include "history/append.h"
#include "support/folderfixture.h"

namespace {

using platform::FileStatus;
using platform::FolderLock;

// One rule for the folder of a path, everywhere in the file layer.
TEST(FolderOf, IsTheParentOrTheCurrentFolderForABareName) {
    // A bare name has to give ".", not an empty path, and a file in the root gives the root
    // itself, "/".
    const struct {
        const char* path;
        const char* folder;
    } table[] = {{"/games/kvadriks/f.txt", "/games/kvadriks"}, {"/f.txt", "/"}, {"f.txt", "."}, {"a/f.txt", "a"}};
    for (const auto& row : table) EXPECT_EQ(platform::FolderOf(row.path), fs::path(row.folder)) << row.path;
}

TEST_F(TextFiles, AFolderLockIsHeldByOneAtATime) {
    // Held through a pointer so that reset() can let the lock go in mid-test, while the second
    // lock object still lives.
    auto first = std::make_unique<FolderLock>(Root());
    ASSERT_EQ(first->Acquire(0), FolderLock::State::Held);
    FolderLock second(Root());
    // Both objects belong to one process, so the lock must shut out another object as well as
    // another process. The wait runs out with the first still holding, hence Busy.
    EXPECT_EQ(second.Acquire(30), FolderLock::State::Busy);
    first.reset();
    EXPECT_EQ(second.Acquire(0), FolderLock::State::Held);
}

TEST_F(TextFiles, AFolderLockWaitsForItsHolder) {
    auto first = std::make_unique<FolderLock>(Root());
    ASSERT_EQ(first->Acquire(0), FolderLock::State::Held);
    // From here on only the thread touches `first`, which it captures by reference.
    std::thread release([&] {
        platform::SleepMs(100);
        first.reset();
    });
    FolderLock second(Root());
    // With -1 the call must outlast the 100 ms the holder keeps the lock. EXPECT rather than
    // ASSERT, since leaving the test before the join would destroy a joinable thread and end the
    // whole program.
    EXPECT_EQ(second.Acquire(-1), FolderLock::State::Held);
    release.join();
}

TEST_F(TextFiles, AMissingFolderCannotBeLocked) {
    // Unavailable, not Busy: there is no holder whose release could be waited for.
    EXPECT_EQ(FolderLock(P("nowhere")).Acquire(0), FolderLock::State::Unavailable);
}

TEST_F(TextFiles, ReplacingLeavesTheNewContentAndNothingBesideIt) {
    Write("f.txt", "old\r\n");
    EXPECT_EQ(platform::ReplaceFileContent(P("f.txt"), "new\r\n"), FileStatus::Done);
    // No made.txt exists yet, so replacing must also create.
    EXPECT_EQ(platform::ReplaceFileContent(P("made.txt"), std::string(200000, 'x')), FileStatus::Done);
    EXPECT_EQ(Read("f.txt"), "new\r\n");
    EXPECT_EQ(Read("made.txt"), std::string(200000, 'x'));
    // Two entries are f.txt and made.txt; a work file left behind by either call would make it
    // three.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Root())) ++entries;
    EXPECT_EQ(entries, 2);
}

TEST_F(TextFiles, WhatIsNoFileIsNeitherReadNorWritten) {
    fs::create_directory(Os("dir.txt"));
    EXPECT_EQ(platform::ReadFileBlocks(P("dir.txt"), [](std::string_view) {}), FileStatus::Failed);
    EXPECT_EQ(platform::ReplaceFileContent(P("dir.txt"), "x"), FileStatus::Failed);
    EXPECT_EQ(platform::AppendToFile(P("dir.txt"), "x"), FileStatus::Failed);
    EXPECT_EQ(platform::ReadFileBlocks(P("missing.txt"), [](std::string_view) {}), FileStatus::Failed);
    EXPECT_FALSE(platform::FileWritable(P("dir.txt")));
    // The refused replace must not have removed the folder to make way for its file.
    EXPECT_TRUE(fs::is_directory(Os("dir.txt")));
}

TEST_F(TextFiles, AppendingAddsAtTheEndAndTheLastByteShowsIt) {
    Write("h.txt", "a\r\nb");
    EXPECT_EQ(platform::LastByte(P("h.txt")), 'b');
    // Appending adds no line break of its own: the one between "b" and "c" comes with the text
    // passed in.
    EXPECT_EQ(platform::AppendToFile(P("h.txt"), "\r\nc"), FileStatus::Done);
    EXPECT_EQ(Read("h.txt"), "a\r\nb\r\nc");
    Write("empty.txt", "");
    // An empty file has no last byte, which is an answer apart from every byte value.
    EXPECT_EQ(platform::LastByte(P("empty.txt")), std::nullopt);
}

// Folder names come from the system and keep every character; only the
// program's own names must be Windows-1251.
TEST_F(TextFiles, FilesInAFolderWindows1251CannotSpell) {
    // Windows-1251 has the Cyrillic letters but not ü, the Chinese ones or the emoji, so a path
    // that went through it on the way would miss this folder.
    const fs::path folder = Root() / fs::path(u8"Игры ü 游戏 😀");
    ASSERT_TRUE(fs::create_directory(folder));
    const fs::path settings = folder / platform::OsName("Программа.ini"_w);
    EXPECT_TRUE(SaveLines({"Count=6"}, settings));
    history::AppendLine(folder / platform::OsName("История.txt"_w), "line");
    LineList lines;
    EXPECT_TRUE(LoadLines(lines, settings));
    EXPECT_EQ(lines, LineList{"Count=6"});
    EXPECT_TRUE(fs::exists(folder / fs::path(u8"История.txt")));
}

TEST_F(TextFiles, NamesWindows1251CannotSpellAreNotListed) {
    Write("plain.txt", "");
    std::ofstream(Root() / fs::path(u8"游戏.txt")) << "";
    // Ё is in Windows-1251, so this name must be listed although it is not ASCII either.
    std::ofstream(Root() / fs::path(u8"Ёлка.txt")) << "";
    const auto entries = platform::ListFolder(Root());
    ASSERT_TRUE(entries);
    std::vector<Text> names;
    for (const auto& e : *entries) names.push_back(e.name);
    // A folder is listed in no set order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<Text>{"plain.txt", Text("Ёлка.txt"_w)}));
    EXPECT_EQ(platform::NameInCp1251(fs::path(u8"游戏.txt")), std::nullopt);
}

// --- Files larger than anything the program holds in memory. Sparse on
// POSIX, so 64 GB take no room; NTFS reserves what a file's length says.
#ifdef _WIN32
constexpr std::uintmax_t kHuge = platform::kMaxWholeFile + (1u << 20);
#else
// The ull suffix makes the shift 64 bits wide; in a 32-bit int, 64 << 30 would overflow.
constexpr std::uintmax_t kHuge = 64ull << 30;
#endif

TEST_F(TextFiles, AHugeSettingsFileIsNotReadAndNotLost) {
    { std::ofstream(Os("huge.ini")); }
    // The stream above closes at its brace, so the file is no longer open when its length is set;
    // no content is written.
    fs::resize_file(Os("huge.ini"), kHuge);
    LineList lines = {"kept"};
    EXPECT_FALSE(LoadLines(lines, P("huge.ini")));
    // A refusal for size leaves the caller's list alone, unlike a missing file, which empties it.
    EXPECT_EQ(lines, LineList{"kept"});
    EXPECT_EQ(fs::file_size(Os("huge.ini")), kHuge);
}

TEST(RetryFileCall, TriesAgainOnlyWhatMayClear) {
    const struct {
        platform::FileStatus answer;
        int calls;
    } table[] = {{platform::FileStatus::Done, 1},
                 {platform::FileStatus::Failed, 1},
                 {platform::FileStatus::Busy, platform::kFileAttempts}};
    for (const auto& row : table) {
        int calls = 0;
        // Busy is the one answer tried again, up to kFileAttempts calls in all; if it never
        // clears, the caller still gets Busy.
        EXPECT_EQ(platform::RetryFileCall([&] {
                      ++calls;
                      return row.answer;
                  }),
                  row.answer);
        EXPECT_EQ(calls, row.calls);
    }
}

TEST(ProgramFile, IsTheRunningTestProgram) {
    // stem() drops the extension, so the check holds with and without ".exe".
    EXPECT_EQ(platform::ProgramFile().stem(), fs::path("base_tests"));
    EXPECT_TRUE(fs::is_regular_file(platform::ProgramFile()));
}

}  // namespace
