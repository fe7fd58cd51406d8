// What a save or an append leaves when the program is killed at any moment,
// and that what it said it saved outlives a power cut. strace stops the
// second process just before the k-th call of one kind, for every k the
// call comes to, so every moment between two system calls is tried.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "support/filefixture.h"
#include "text/linelist.h"

namespace {

constexpr const char* kStrace = "/usr/bin/strace";

// The calls between which a write can be cut short.
constexpr const char* kCalls[] = {"openat", "fallocate", "pwrite64",  "ftruncate", "fsync",
                                  "linkat", "renameat",  "renameat2", "unlinkat",  "close"};

// Far more calls of one kind than one save or append makes.
constexpr int kMostCalls = 80;

struct KillCase {
    const char* name;
    bool folderTakesNewFiles;  // else the file is written in place
    const char* mode;          // filechild's: "append-one" or "save"
    std::string before;
    std::string after;  // the whole, finished result
    // A result that reads as the old or the new lines, empty ones aside,
    // is whole for a file that is read again and rebuilt (the settings);
    // a history must be byte for byte one or the other.
    bool linesWillDo;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> NonEmptyLines(const std::string& text) {
    LineList lines;
    SetListText(lines, text);
    std::vector<std::string> kept;
    for (const Text& line : lines)
        if (!line.empty()) kept.push_back(line);
    return kept;
}

class KilledAtAnyMoment : public TextFiles, public testing::WithParamInterface<KillCase> {
protected:
    void SetUp() override {
        TextFiles::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to play an ordinary user";
        if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (scripts/deps.sh test)";
        fs::create_directory(Os("d"));
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(Os("d"), fs::perms::all, ec);
        TextFiles::TearDown();
    }
    // Writes the file as it was and shuts the folder if it takes no new file.
    void Prepare(const KillCase& c) {
        fs::permissions(Os("d"), fs::perms::all);
        for (const auto& e : fs::directory_iterator(Os("d"))) fs::remove(e.path());
        Write("d\\f.txt", c.before);
        fs::permissions(Os("d\\f.txt"), fs::perms::all);
        if (!c.folderTakesNewFiles)
            fs::permissions(Os("d"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    }
    // The program, killed just before its k-th call of the kind: -1 when
    // it was killed, its exit code when it came to its end before that.
    int RunKilled(const KillCase& c, const char* call, int k) {
        const std::string inject = std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(k);
        return RunChild({"-qq", "-f", "-o", "/dev/null", "-e", "trace=" + std::string(call), "-e", inject,
                         FILECHILD_PATH, "nobody", c.mode, P("d\\f.txt").string()},
                        kStrace);
    }
};

TEST_P(KilledAtAnyMoment, LeavesTheOldFileOrTheNewOneWhole) {
    const KillCase& c = GetParam();
    int kills = 0;
    for (const char* call : kCalls) {
        for (int k = 1; k <= kMostCalls; ++k) {
            Prepare(c);
            const int code = RunKilled(c, call, k);
            const std::string left = Read("d\\f.txt");
            const std::string where = std::string(call) + " #" + std::to_string(k);
            EXPECT_EQ(left.find('\0'), std::string::npos) << "zeros left by a kill before " << where;
            if (c.linesWillDo) {
                const auto lines = NonEmptyLines(left);
                EXPECT_TRUE(lines == NonEmptyLines(c.before) || lines == NonEmptyLines(c.after))
                    << "a kill before " << where << " left:\n"
                    << left;
            } else {
                EXPECT_TRUE(left == c.before || left == c.after) << "a kill before " << where << " left:\n" << left;
            }
            if (code != -1) {
                // Not killed: the k-th call never came, and the file is done.
                EXPECT_EQ(left, c.after) << where;
                break;
            }
            ++kills;
        }
    }
    EXPECT_GT(kills, 3) << "the program was hardly ever cut short: is strace working here?";
}

// A history long enough that a rewrite takes more than one write.
std::string LongLines(const char* breakAfter, int count = 300) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string(i) + ":" + std::string(300, 'x') + breakAfter;
    return text;
}

INSTANTIATE_TEST_SUITE_P(Table, KilledAtAnyMoment,
                         testing::Values(
                             // The history where the folder takes no new file: only the line is
                             // added, the older lines kept as they are.
                             KillCase{"AppendInPlaceToALineFeedHistory", false, "append-one", LongLines("\n"),
                                      LongLines("\n") + "new\r\n", false},
                             KillCase{"AppendInPlaceToACrLfHistory", false, "append-one", LongLines("\r\n"),
                                      LongLines("\r\n") + "new\r\n", false},
                             // Where it does, a new copy with every break made CR LF.
                             KillCase{"AppendByANewCopy", true, "append-one", LongLines("\n"),
                                      LongLines("\r\n") + "new\r\n", false},
                             // The settings, saved in place over a longer file and by a new copy.
                             KillCase{"SaveInPlaceOverALongerFile", false, "save",
                                      "[x]\r\nCount=9\r\nminSek=300\r\ninterv=300\r\n", "new\r\n", true},
                             KillCase{"SaveInPlaceOverAShorterFile", false, "save", "", "new\r\n", true},
                             KillCase{"SaveByANewCopy", true, "save", "[x]\r\nCount=9\r\n", "new\r\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a save or an append put under the file's name in the folder is on
// the disk once it says so: after the rename or the link, the folder itself
// is synced, or a power cut can bring the old file back.
struct SyncCase {
    const char* name;
    std::vector<std::string> args;  // filechild's, the file's path appended; "{old}" is the old file's
    bool fileThere;
};

void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

class FolderSync : public TextFiles, public testing::WithParamInterface<SyncCase> {};

TEST_P(FolderSync, FollowsTheNewName) {
    const SyncCase& c = GetParam();
    if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (scripts/deps.sh test)";
    fs::create_directory(Os("folder"));
    if (c.fileThere) Write("folder\\f.txt", "old\r\n");
    const std::string log = Os("calls.txt").string();
    std::vector<std::string> args = {
        "-qq", "-f", "-y", "-o", log, "-e", "trace=renameat,renameat2,linkat,fsync", FILECHILD_PATH};
    Write("old.txt", "copied\r\n");
    for (const std::string& arg : c.args) args.push_back(arg == "{old}" ? P("old.txt").string() : arg);
    args.push_back(P("folder\\f.txt").string());
    ASSERT_NE(RunChild(args, kStrace), -1);
    std::ifstream in(log);
    std::string line;
    bool named = false, synced = false;
    const std::string folderSync = "<" + Os("folder").string() + ">) = 0";
    while (std::getline(in, line)) {
        const bool naming = (line.find("rename") != std::string::npos || line.find("linkat(") != std::string::npos) &&
                            line.find(") = 0") != std::string::npos;
        if (naming) named = true, synced = false;
        if (named && line.find("fsync(") != std::string::npos && line.find(folderSync) != std::string::npos)
            synced = true;
    }
    EXPECT_TRUE(named) << "no rename or link was seen";
    EXPECT_TRUE(synced) << "the folder was not synced after the file got its name";
}

INSTANTIATE_TEST_SUITE_P(Table, FolderSync,
                         testing::Values(SyncCase{"SaveOverAFile", {"save"}, true},
                                         SyncCase{"SaveOfANewFile", {"save"}, false},
                                         SyncCase{"AppendByANewCopy", {"append-one"}, true},
                                         SyncCase{"CopyUnderANewName", {"copy", "{old}"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
