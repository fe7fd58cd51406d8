// The file layer on Windows semantics: sharing modes, attributes, device
// names and a second process (run under Wine where Windows is not at hand).
#include <windows.h>

#include <thread>

#include "history/append.h"
#include "support/folderfixture.h"

namespace {

using platform::FileStatus;

// Another program holding a file the way an editor or a virus scanner may:
// nobody else may open it while it does.
class Holder {
public:
    explicit Holder(const fs::path& path, DWORD share = 0)
        : h_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~Holder() { Release(); }
    bool Holds() const { return h_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (Holds()) CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE));
    }

private:
    HANDLE h_;
};

TEST_F(TextFiles, AFileHeldByAnotherProgramIsBusyNotFailed) {
    Write("h.txt", "old\r\n");
    Holder other(P("h.txt"));
    ASSERT_TRUE(other.Holds());
    EXPECT_EQ(platform::ReadFileBlocks(P("h.txt"), [](std::string_view) {}), FileStatus::Busy);
    EXPECT_EQ(platform::AppendToFile(P("h.txt"), "x"), FileStatus::Busy);
    EXPECT_EQ(platform::ReplaceFileContent(P("h.txt"), "new\r\n"), FileStatus::Busy);
    // Writable all the same: the folder beside the program is still the place for it.
    EXPECT_TRUE(platform::FileWritable(P("h.txt")));
    other.Release();
    EXPECT_EQ(Read("h.txt"), "old\r\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Root())) ++entries;
    EXPECT_EQ(entries, 1);  // the refused save left nothing beside the file
}

TEST_F(TextFiles, TheGameWaitsForAFileHeldForAMoment) {
    Write("История.txt"_w, "a\r\n");
    auto other = std::make_unique<Holder>(P("История.txt"_w));
    ASSERT_TRUE(other->Holds());
    std::thread release([&] {
        platform::SleepMs(150);
        other->Release();
    });
    history::AppendLine(P("История.txt"_w), "b");
    release.join();
    EXPECT_EQ(Read("История.txt"_w), "a\r\nb\r\n");
}

// Windows cannot replace a file anybody has open, even a reader that shares
// everything (a virus scanner, an indexer): the save waits for it to let go.
TEST_F(TextFiles, ASaveWaitsForAReaderThatSharesEverything) {
    Write("f.txt", "old\r\n");
    auto reader = std::make_unique<Holder>(P("f.txt"), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(reader->Holds());
    std::thread release([&] {
        platform::SleepMs(150);
        reader->Release();
    });
    EXPECT_TRUE(SaveLines({"new"}, P("f.txt")));
    release.join();
    EXPECT_EQ(Read("f.txt"), "new\r\n");
}

// A process of winchild's: suspended, so that it runs until it is ended,
// or one that has already ended (started without arguments, it exits).
DWORD StartIdleWinchild(bool suspended, HANDLE& process) {
    std::wstring command = L"\"" + fs::path(WINCHILD_PATH).wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, suspended ? CREATE_SUSPENDED : 0, nullptr,
                        nullptr, &si, &pi))
        return 0;
    CloseHandle(pi.hThread);
    process = pi.hProcess;
    return pi.dwProcessId;
}

// A save killed while it wrote leaves its work file; the next save of the
// file clears it, but never the work file of a copy that still runs.
TEST_F(TextFiles, ASaveClearsWhatAKilledSaveLeft) {
    HANDLE running = nullptr, ended = nullptr;
    const DWORD living = StartIdleWinchild(true, running);
    const DWORD gone = StartIdleWinchild(false, ended);
    ASSERT_TRUE(living && gone);
    ASSERT_EQ(WaitForSingleObject(ended, 120000), WAIT_OBJECT_0);
    CloseHandle(ended);
    const std::string left = ".f.txt.new" + std::to_string(gone) + "-n0";
    const std::string alive = ".f.txt.new" + std::to_string(living) + "-n0";
    const std::string otherFiles = ".g.txt.new" + std::to_string(gone) + "-n0";
    for (const std::string& name : {left, alive, otherFiles}) Write(name, "1:x\r\n");

    EXPECT_TRUE(SaveLines({"new"}, P("f.txt")));
    TerminateProcess(running, 0);
    CloseHandle(running);

    EXPECT_EQ(Read("f.txt"), "new\r\n");
    EXPECT_FALSE(fs::exists(P(left)));
    EXPECT_TRUE(fs::exists(P(alive)));
    EXPECT_TRUE(fs::exists(P(otherFiles)));
}

class Attributes : public TextFiles {
protected:
    // Writes the folder's one file, gives it the attributes, and answers what
    // the folder's listing says of it (0 when it is not listed alone).
    std::uint32_t MarkedAndListed(DWORD attributes) {
        Write("f.txt", "old\r\n");
        if (!SetFileAttributesW(P("f.txt").c_str(), attributes)) return 0;
        const auto entries = platform::ListFolder(Root());
        return entries && entries->size() == 1 ? (*entries)[0].attributes : 0;
    }
};

TEST_F(Attributes, AReadOnlyFileIsListedAsOneAndLeftAsItIs) {
    EXPECT_TRUE(MarkedAndListed(FILE_ATTRIBUTE_READONLY) & platform::kAttrReadOnly);
    EXPECT_TRUE(FileExistsNoCase(P("F.TXT")));
    EXPECT_FALSE(SaveLines({"new"}, P("f.txt")));
    EXPECT_FALSE(platform::FileWritable(P("f.txt")));
    EXPECT_EQ(Read("f.txt"), "old\r\n");
    SetFileAttributesW(P("f.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Attributes, AHiddenFileCountsAndStaysHiddenWhenSaved) {
    EXPECT_TRUE(MarkedAndListed(FILE_ATTRIBUTE_HIDDEN) & platform::kAttrHidden);
    EXPECT_TRUE(FileExistsNoCase(P("f.txt")));
    EXPECT_TRUE(SaveLines({"new"}, P("f.txt")));
    EXPECT_EQ(Read("f.txt"), "new\r\n");
    EXPECT_TRUE(GetFileAttributesW(P("f.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// "NUL" and "CON", with any extension, name devices in every folder; they
// are never files.
TEST_F(TextFiles, DeviceNamesAreNoFiles) {
    for (const char* name : {"NUL", "nul.txt", "CON"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::ReadFileBlocks(P(name), [](std::string_view) {}), FileStatus::Failed);
        EXPECT_EQ(platform::AppendToFile(P(name), "x"), FileStatus::Failed);
        EXPECT_FALSE(platform::FileWritable(P(name)));
        EXPECT_FALSE(SaveLines({"x"}, P(name)));
        LineList lines = {"old"};
        EXPECT_FALSE(LoadLines(lines, P(name)));
    }
    EXPECT_TRUE(fs::is_empty(Root()));  // no save left a file of its own
}

TEST_F(TextFiles, TheLockFileIsHiddenAndLetGoWhenTheLockIs) {
    {
        platform::FolderLock lock(Root());
        ASSERT_EQ(lock.Acquire(0), platform::FolderLock::State::Held);
    }
    const DWORD attributes = GetFileAttributesW((Root() / L".kvadriks.lock").c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    platform::FolderLock again(Root());
    EXPECT_EQ(again.Acquire(0), platform::FolderLock::State::Held);
}

}  // namespace
