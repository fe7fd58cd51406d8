// The settings file against other processes: a start with little memory,
// another copy that saves while a start rebuilds the file.
#include "keeping/settingsstore.h"
#include "support/filefixture.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

class SettingsFile : public TextFiles {
protected:
    static std::string Settings(const char* count, const char* minShow, const char* gap) {
        return Text("[Настройки пользователя программы]\r\n"_w) + "Count=" + count + "\r\nminSek=" + minShow +
               "\r\ninterv=" + gap + "\r\n";
    }
};

// Reading the settings costs about the file's bytes, however many lines
// they make: one string for each of 64 M empty lines would take 2 GB.
TEST_F(SettingsFile, AStartReadsTheLargestFileOfEmptyLinesInLittleMemory) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves terabytes: no address-space limit can hold";
    Write("Программа.ini"_w, std::string(platform::kMaxWholeFile, '\n'));
    EXPECT_EQ(RunChild({"start", Root().string(), "256"}), 6);  // 256 MiB beyond what the process has at start
    const std::string rebuilt = Read("Программа.ini"_w);
    EXPECT_TRUE(rebuilt == Settings("6", "300", "300")) << rebuilt.size() << " bytes";  // not 64 MiB of them shown
}

// Another copy saves while a start stands between its reading of the file
// and its writing: the start neither writes its older values over the new
// ones nor plays them, or the history's last settings line would not be
// the settings its games are played with.
TEST_F(SettingsFile, AStartNeverUndoesASaveMadeWhileItRebuilds) {
    HistoryLog history(FilesPlace{Root(), {}, {}});
    SettingsStore second(history);
    second.Load(Root());
    const pid_t first = StartChild({"start-overtaken", Root().string(), Os("read").string(), Os("go").string()});
    if (!WaitUntil([&] { return fs::exists(Os("read")); })) {
        ::kill(first, SIGKILL);
        WaitChild(first);
        FAIL() << "the start never read the file";
    }
    {
        platform::FolderLock mine(Root());
        EXPECT_EQ(mine.Acquire(0), platform::FolderLock::State::Busy);  // the start holds the folder's turn
    }
    // The turn does not come in time, so the save goes ahead without it.
    EXPECT_TRUE(second.Apply({"9", "300", "300"}));
    Write("go", "");
    EXPECT_EQ(WaitChild(first), 9);
    EXPECT_EQ(Read("Программа.ini"_w), Settings("9", "300", "300"));
    EXPECT_TRUE(history.Flush());  // its line waited for the turn the start held
    EXPECT_EQ(Read("История.txt"_w), "   Параметры: Count = 9; minSek = 300; interv = 300\r\n"_w);
}

// A save holds the folder's turn too, so that no start in another copy can
// come between its check and its write.
TEST_F(SettingsFile, ASaveHoldsTheFolderTurn) {
    HistoryLog history(FilesPlace{Root(), {}, {}});
    SettingsStore store(history);
    store.Load(Root());
    std::optional<platform::FolderLock::State> other;
    store.BeforeSaving = [&] { other = platform::FolderLock(Root()).Acquire(0); };
    EXPECT_TRUE(store.Apply({"9", "300", "300"}));
    EXPECT_EQ(other, platform::FolderLock::State::Busy);
}

// A turn that never comes (a copy that stands still, another user's lock)
// holds up neither a start nor a save for more than a moment.
TEST_F(SettingsFile, ATurnHeldForGoodIsNotWaitedFor) {
    platform::FolderLock other(Root());
    ASSERT_EQ(other.Acquire(0), platform::FolderLock::State::Held);
    EXPECT_EQ(RunChild({"start-save", Root().string(), "9"}), 9);
    EXPECT_EQ(Read("Программа.ini"_w), Settings("9", "300", "300"));
}

}  // namespace
